// PictureService: avatars, shipped pictures and avatar uploads.
#include "PictureService.h"

#include "AccountRules.h"
#include "AccountStore.h"
#include "AvatarPainter.h"
#include "Database.h"
#include "MultipartForm.h"
#include "PngCheck.h"
#include "QuestionBank.h"
#include "WorkerPool.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <charconv>
#include <exception>
#include <fstream>
#include <limits>
#include <sstream>

namespace Server {
namespace {

// Serves PNG pictures by number and takes in avatar uploads. Handle sends a POST to the upload
// path to Upload and everything else to Get, which answers at once from the database, the painter
// or the PictureSet filled at start. Upload checks form, identity, size and header in that order,
// then has a worker decode the picture; the function the worker returns stores it and answers. The
// set decoding links these steps: a player's id goes in before the work is submitted and must come
// out on every way it can end.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// Gives nothing both for a file that cannot be opened and for one whose header PngSize refuses, so
// Load counts the two alike. Only the header is looked at here, the pixels are not decoded.
std::optional<std::string> ReadPng(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::string png = bytes.str();
    if (!PictureService::PngSize(png)) return std::nullopt;
    return png;
}

HttpResponse Png(std::string bytes) {
    return {200, "image/png", std::move(bytes)};
}

}  // namespace

PictureSet PictureSet::Load(const std::string& contentDir, const QuestionBank& bank) {
    PictureSet set;
    const std::string dir = contentDir + "/images/";
    std::size_t missing = 0;
    // A category is expected to have a picture, while a question is looked up on disk only when
    // the bank marks it with hasImage. An absent picture just has no entry in the map, and Get
    // then answers as for an unknown id.
    for (const auto& category : bank.Categories()) {
        if (auto png = ReadPng(dir + "category/" + std::to_string(category.id) + ".png"))
            set.categories.emplace(category.id, std::move(*png));
        else
            ++missing;
        for (const auto id : category.questions) {
            const BankQuestion* question = bank.Question(id);
            if (!question || !question->hasImage) continue;
            if (auto png = ReadPng(dir + "question/" + std::to_string(id) + ".png"))
                set.questions.emplace(id, std::move(*png));
            else
                ++missing;
        }
    }
    if (missing > 0)
        Platform::Log::Warning(
            "Pictures: {} category or question pictures missing or unreadable under {} "
            "(run tools/make-pictures)",
            missing, dir);
    return set;
}

PictureService::PictureService(Database& db, AccountStore& accounts, WorkerPool& workers, PictureSet content)
    : db(db), accounts(accounts), workers(workers), content(std::move(content)) {}

std::string_view PictureService::Path(std::string_view target) {
    if (const auto query = target.find('?'); query != std::string_view::npos)
        target = target.substr(0, query);
    return target;
}

// Whatever follows the prefix must be digits to the end: "/image/avatar/42?v=1" gives 42, while
// "/image/avatar/upload" and "/image/avatar/42/" give nothing.
std::optional<std::uint32_t> PictureService::IdAfter(std::string_view target, std::string_view prefix) {
    target = Path(target);
    if (!target.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = target.substr(prefix.size());
    // Ten digits are enough for 4294967295, and the largest ten-digit number, 9999999999, fits the
    // 64-bit id, so the sum below cannot overflow before the range check.
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    std::uint64_t id = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (id == 0 || id > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

// Reads the header only and checks neither its checksum nor the pixels, so a result here does not
// mean that the picture can be decoded; Upload leaves that to PngCheck.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PictureService::PngSize(std::string_view bytes) {
    // Signature, then the IHDR chunk: length 13, "IHDR", width, height (big-endian).
    if (bytes.size() < 33 || !bytes.starts_with(kPngSignature) || bytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    // Four bytes, the highest first: 00 00 01 00 gives 256. The cast to unsigned char matters
    // where char is signed, as a byte such as 0x80 would otherwise set all the higher bits.
    auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    // The 8 signature bytes, 4 of length and 4 of "IHDR" put the width at 16 and the height at 20.
    // The 33 bytes required above also cover the rest of the 13 data bytes and the 4 of the
    // checksum.
    const std::uint32_t width = word(16), height = word(20);
    if (width == 0 || height == 0) return std::nullopt;
    return std::pair{width, height};
}

void PictureService::Handle(HttpRequest request, const HttpRespond& respond) {
    if (request.method == "POST" && Path(request.target) == "/image/avatar/upload")
        return Upload(std::move(request), respond);
    respond(Get(request));
}

HttpResponse PictureService::Get(const HttpRequest& request) {
    if (request.method != "GET") return HttpResponse::Text(405, "Method Not Allowed");
    if (const auto id = IdAfter(request.target, "/image/avatar/")) {
        // An id without an account stops here, so a default avatar is painted only for players who
        // exist.
        if (!accounts.Find(*id)) return {};
        Statement& statement = db.Query("SELECT png FROM avatars WHERE account_id = ?1", *id);
        std::optional<std::string> uploaded;
        // The picture is copied out of the row before Reset ends the read; the statement is a
        // reference obtained from db, not an object of this call.
        if (statement.Step()) uploaded = statement.Text(0);
        statement.Reset();
        return Png(uploaded ? std::move(*uploaded) : AvatarPainter::Paint(*id));
    }
    // An id that did not parse and an id without a picture both end at pictures.end() and get the
    // default HttpResponse. A found picture is copied into the answer, as the set keeps its own
    // for later requests.
    const auto shipped = [](const std::map<std::int64_t, std::string>& pictures,
                            std::optional<std::uint32_t> id) {
        const auto found = id ? pictures.find(*id) : pictures.end();
        return found == pictures.end() ? HttpResponse{} : Png(found->second);
    };
    if (Path(request.target).starts_with("/image/category/"))
        return shipped(content.categories, IdAfter(request.target, "/image/category/"));
    if (Path(request.target).starts_with("/image/question/"))
        return shipped(content.questions, IdAfter(request.target, "/image/question/"));
    return {};
}

void PictureService::Upload(HttpRequest request, const HttpRespond& respond) {
    auto form = MultipartForm::Parse(request.contentType, request.body);
    if (!form) return respond(HttpResponse::Text(400, "Expected multipart/form-data"));
    const auto user = form->find("user");
    const auto token = form->find("token");
    const auto avatar = form->find("avatar");
    if (user == form->end() || token == form->end() || avatar == form->end())
        return respond(HttpResponse::Text(400, "Expected the fields user, token and avatar"));
    std::uint32_t userId = 0;
    const std::string& digits = user->second.data;
    // The number must fill the whole field: "42x" stops before the end and 4294967296 reports an
    // error, and both are refused. A bad id, an overlong token and a wrong token all get the same
    // 403.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), userId);
    if (error != std::errc() || end != digits.data() + digits.size() || userId == 0 ||
        token->second.data.size() > AccountRules::kMaxToken ||
        !accounts.HoldsToken(userId, token->second.data))
        return respond(HttpResponse::Text(403, "Forbidden"));
    std::string png = std::move(avatar->second.data);
    // The cheap checks come first: byte count, then the header, then its width and height, so that
    // an oversized picture never takes up a worker.
    if (png.size() > kMaxAvatarBytes) return respond(HttpResponse::Text(413, "Avatar over 2 MiB"));
    const auto size = PngSize(png);
    // A part sent without a content type passes if its bytes start as a PNG; a type that is given
    // must be exactly image/png.
    if (!size || (!avatar->second.contentType.empty() && avatar->second.contentType != "image/png"))
        return respond(HttpResponse::Text(415, "The avatar must be a PNG image"));
    if (size->first > kMaxAvatarSide || size->second > kMaxAvatarSide)
        return respond(HttpResponse::Text(413, "Avatar over 2048 pixels on a side"));

    // Other players' clients show the picture: it is decoded to its end before it is kept, on a
    // worker, as decoding takes milliseconds the game thread does not have.
    // One upload of a player at a time, so that no player keeps the workers from everyone else.
    if (!decoding.insert(userId).second)
        return respond(HttpResponse::Text(429, "An upload of yours is being checked"));
    // The worker's function and the one it returns share this one buffer, which spares copying up
    // to 2 MiB and keeps the bytes alive until Store has run.
    auto bytes = std::make_shared<std::string>(std::move(png));
    const bool submitted = workers.TrySubmit([this, bytes, userId, respond] {
        PngVerdict verdict;
        try {
            // An exception leaves verdict.readable false and so ends in the 415 below. If it
            // escaped, the function that takes the player out of decoding would not be returned.
            verdict = PngCheck::Decode(*bytes, kMaxAvatarSide);
        } catch (const std::exception& failure) {
            verdict.problem = failure.what();
        }
        // The set decoding, the database and respond are used only in this returned function, not
        // in the decoding step around it.
        return [this, bytes, userId, respond, verdict] {
            // Comes before the branches, so the player can upload again whether the picture is
            // refused, fails to store or is kept.
            decoding.erase(userId);
            if (!verdict.readable) {
                Platform::Log::Warning("Player {} uploaded an unreadable avatar: {}", userId,
                                       verdict.problem);
                return respond(HttpResponse::Text(415, "The avatar must be a readable PNG image"));
            }
            try {
                Store(userId, *bytes, verdict.width, verdict.height);
            } catch (const std::exception& failure) {
                Platform::Log::Error("Storing the avatar of player {} failed: {}", userId, failure.what());
                return respond({500, "text/plain", "Internal Server Error"});
            }
            respond(HttpResponse::Text(200, "OK"));
        };
    });
    if (!submitted) {
        // No function will run for work that was not taken, so the id is removed here; left in, it
        // would get this player a 429 on each later upload.
        decoding.erase(userId);
        respond(HttpResponse::Text(503, "Busy; try again"));
    }
}

void PictureService::Store(std::uint32_t userId, const std::string& png, std::uint32_t width,
                           std::uint32_t height) {
    // Keeps one row per account: a first upload inserts it, a later one replaces picture and time
    // in place. Get reads the same row, so the new avatar shows from the next request on.
    db.Run(
        "INSERT INTO avatars (account_id, png, uploaded) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(account_id) DO UPDATE SET png = ?2, uploaded = ?3",
        userId, Blob{png}, Platform::Time::Instance().UnixMillis());
    Platform::Log::Info("Player {} uploaded an avatar of {}x{} ({} bytes)", userId, width, height,
                        png.size());
}

}  // namespace Server
