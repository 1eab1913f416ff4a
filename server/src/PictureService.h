// PictureService: the HTTPS picture port.
//   GET  /image/avatar/<id>     a player's uploaded avatar, else a generated default
//   GET  /image/category/<id>   a category's picture, GET /image/question/<id> a question's
//   POST /image/avatar/upload   multipart "user", "token", "avatar": replaces that player's avatar
// No path is ever built from the request: ids are parsed as numbers and looked up in memory or in
// the database; the shipped pictures are read once at start, by the ids of the question bank.
#pragma once

#include "HttpResponse.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace Server {

class AccountStore;
class Database;
class QuestionBank;
class WorkerPool;

// The category and question pictures shipped in the content folder (images/category/<id>.png,
// images/question/<id>.png), as PNG bytes by id.
struct PictureSet {
    std::map<std::int64_t, std::string> categories;
    std::map<std::int64_t, std::string> questions;

    // Reads the picture of every category and of every question that has one; a missing or
    // non-PNG file is logged and left out.
    static PictureSet Load(const std::string& contentDir, const QuestionBank& bank);
};

class PictureService {
  public:
    static constexpr std::size_t kMaxAvatarBytes = 2 * 1024 * 1024;
    static constexpr std::uint32_t kMaxAvatarSide = 2048;

    // An upload's picture is decoded on workers; its answer follows once that is done.
    PictureService(Database& db, AccountStore& accounts, WorkerPool& workers, PictureSet content);

    void Handle(HttpRequest request, const HttpRespond& respond);

    // The id after prefix ("/image/avatar/42", a query ignored): 1 to 2^32 - 1, digits only.
    static std::optional<std::uint32_t> IdAfter(std::string_view target, std::string_view prefix);
    // Width and height of a PNG file's header, or nothing when the bytes are not a PNG.
    static std::optional<std::pair<std::uint32_t, std::uint32_t>> PngSize(std::string_view bytes);

  private:
    HttpResponse Get(const HttpRequest& request);
    void Upload(HttpRequest request, const HttpRespond& respond);
    void Store(std::uint32_t userId, const std::string& png, std::uint32_t width, std::uint32_t height);
    static std::string_view Path(std::string_view target);

    Database& db;
    AccountStore& accounts;
    WorkerPool& workers;
    PictureSet content;
    std::set<std::uint32_t> decoding;  // players whose upload is being decoded
};

}  // namespace Server
