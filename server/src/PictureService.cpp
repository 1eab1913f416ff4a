// PictureService: avatar lookups.
#include "PictureService.h"

#include "AccountStore.h"
#include "AvatarPainter.h"

#include <limits>

namespace Server {

PictureService::PictureService(AccountStore& accounts) : accounts(accounts) {}

std::optional<std::uint32_t> PictureService::AvatarId(std::string_view target) {
    static constexpr std::string_view kPrefix = "/image/avatar/";
    if (const auto query = target.find('?'); query != std::string_view::npos)
        target = target.substr(0, query);
    if (!target.starts_with(kPrefix)) return std::nullopt;
    const std::string_view digits = target.substr(kPrefix.size());
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    std::uint64_t id = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (id == 0 || id > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(id);
}

HttpResponse PictureService::Handle(std::string_view method, std::string_view target) {
    if (method != "GET") return {405, "text/plain", "Method Not Allowed"};
    const auto id = AvatarId(target);
    if (!id || !accounts.Find(*id)) return {};
    return {200, "image/png", AvatarPainter::Paint(*id)};
}

}  // namespace Server
