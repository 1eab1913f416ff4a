// MultipartForm: boundary scanning over the body, headers of each part read without case.
#include "MultipartForm.h"

#include <algorithm>
#include <cctype>

namespace Server {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The result is a view into the caller's text, so it stays valid only as long as that text does.
std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The value of parameter key (lower case) in a header value such as `form-data; name="avatar"`.
std::optional<std::string> Parameter(std::string_view header, std::string_view key) {
    // Starting at the first semicolon skips the leading value, so "form-data" is never taken for a
    // parameter; a header without a semicolon skips the loop and yields nothing.
    std::size_t at = header.find(';');
    while (at != std::string_view::npos) {
        const std::size_t next = header.find(';', at + 1);
        const std::string_view piece = TrimSpaces(
            header.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
        const std::size_t equals = piece.find('=');
        if (equals != std::string_view::npos && Lower(TrimSpaces(piece.substr(0, equals))) == key) {
            std::string_view value = TrimSpaces(piece.substr(equals + 1));
            // The size check keeps a value that is a single quote mark from counting as both the
            // opening and the closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
        at = next;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::map<std::string, FormPart, std::less<>>> MultipartForm::Parse(std::string_view contentType,
                                                                                 std::string_view body) {
    if (!Lower(TrimSpaces(contentType.substr(0, contentType.find(';')))).starts_with("multipart/form-data"))
        return std::nullopt;
    const auto boundary = Parameter(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 70) return std::nullopt;
    const std::string delimiter = "--" + *boundary;

    std::map<std::string, FormPart, std::less<>> parts;
    // Whatever stands before the first delimiter is skipped.
    std::size_t at = body.find(delimiter);
    if (at == std::string_view::npos) return std::nullopt;
    for (std::size_t count = 0;; ++count) {
        // Each round starts with at on the first dash of a delimiter; the two bytes after the
        // delimiter tell whether the form ends or another part follows.
        at += delimiter.size();
        if (body.substr(at, 2) == "--") return parts;  // the closing delimiter
        // Tested after the closing delimiter, so a form of exactly kMaxParts parts still passes
        // and one more part fails.
        if (count == kMaxParts) return std::nullopt;
        if (body.substr(at, 2) != "\r\n") return std::nullopt;
        at += 2;
        const std::size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string_view::npos) return std::nullopt;
        // The line break before a delimiter belongs to the delimiter, not to the data. With
        // headersEnd at 60, data starts at 64; a next of 69 gives 69 - 60 - 4 = 5 bytes, and an
        // empty part has next at 64.
        const std::size_t next = body.find("\r\n" + delimiter, headersEnd + 4);
        if (next == std::string_view::npos) return std::nullopt;

        std::optional<std::string> name;
        FormPart part;
        std::string_view headers = body.substr(at, headersEnd - at);
        while (!headers.empty()) {
            const std::size_t end = headers.find("\r\n");
            const std::string_view line = headers.substr(0, end);
            headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 2);
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) return std::nullopt;
            const std::string key = Lower(TrimSpaces(line.substr(0, colon)));
            const std::string_view value = TrimSpaces(line.substr(colon + 1));
            if (key == "content-disposition") {
                name = Parameter(value, "name");
                part.fileName = Parameter(value, "filename").value_or("");
            } else if (key == "content-type") {
                part.contentType = std::string(value);
            }
        }
        // One part without a name fails the whole form, including parts already read.
        if (!name) return std::nullopt;
        part.data = std::string(body.substr(headersEnd + 4, next - headersEnd - 4));
        parts.emplace(std::move(*name), std::move(part));
        // Steps over the line break that next points to, so at is back on the delimiter's dashes.
        at = next + 2;
    }
}

}  // namespace Server
