// TriviaPicture: the picture download shared by categories and questions: one request per record at a
// time, every caller of the meantime answered by it, the result kept by the record.
#pragma once

#include "platform/ui/Picture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TriviaPicture {

using Callback = std::function<void(std::shared_ptr<const Platform::Picture>)>;

// Delivers `cached` at once, or downloads `url` for `owner` (the record, which must be shared) and,
// on success, stores the picture in `cached` and answers every waiting callback. A failure is logged
// and answers nobody. `cached` and `waiting` are members of `owner`: they are touched only while it
// lives.
void Get(const std::string& url, std::weak_ptr<const void> owner,
         std::shared_ptr<const Platform::Picture>& cached, std::vector<Callback>& waiting, Callback onDone);

}  // namespace TriviaPicture
