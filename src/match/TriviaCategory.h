// TriviaCategory: a question category (id, title, description) and its picture, fetched over HTTPS on
// demand and kept in the record. Records are shared: topics point at their category.
#pragma once

#include "platform/ui/Picture.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TriviaCategory : public std::enable_shared_from_this<TriviaCategory> {
  public:
    using ImageCallback = std::function<void(std::shared_ptr<const Platform::Picture>)>;

    TriviaCategory();
    explicit TriviaCategory(const nlohmann::ordered_json& json);

    // "https://" + the "imageHost" setting + ":" + the "imagePort" setting + "/image/category/".
    static std::string ImageBaseUrl();

    // Delivers the picture, downloading it the first time. A failed download is logged and `onDone`
    // is not called (a screen keeps its placeholder). Only a record owned by a shared_ptr downloads.
    void GetImage(ImageCallback onDone);

    std::int32_t id = 0;
    std::string name;
    std::string desc;
    std::string imageUrl;
    std::shared_ptr<const Platform::Picture> image;

  private:
    std::vector<ImageCallback> waitingForImage;
};
