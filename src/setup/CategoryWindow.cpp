// CategoryWindow: the featured category and the list.
#include "setup/CategoryWindow.h"

#include "setup/SetupWindows.h"
#include "setup/UtcTime.h"

#include "match/TriviaManager.h"
#include "net/API.h"
#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "platform/core/Log.h"

#include <fmt/format.h>

#include <algorithm>

using Quarvel::API::APIMessage;
using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;

namespace {

// Takes the featured category and its end from a "category/featured" reply. A reply without a
// category leaves what was known.
void TakeFeatured(const APIResponse& reply) {
    if (reply.isError) {
        Platform::Log::Warning("Featured category not loaded: {}", reply.error);
        return;
    }
    const auto& data = DataReader::Data(reply);
    if (!data.contains("category")) return;
    const auto id = DataReader::Int32(data, "category");
    if (!id) return;  // mistyped: logged by the reader
    auto& manager = TriviaManager::Instance();
    manager.featuredCategory = manager.GetCategory(*id);
    if (!manager.featuredCategory) Platform::Log::Warning("Featured category {} is not in the list", *id);
    const auto text = DataReader::String(data, "expiration");
    const auto expiration = text ? UtcTime::Parse(*text) : std::nullopt;
    if (expiration) {
        manager.featuredExpiration = *expiration;
    } else {
        Platform::Log::Warning("Featured category without a readable expiration: \"{}\"", text.value_or(""));
    }
}

}  // namespace

void CategoryWindow::OnInitialized() {
    SlideWindow::OnInitialized();
    SetupWindows::SetAction(backButton.Get(), [this] { SetupWindows::BackToMainMenu(*this); });
}

void CategoryWindow::OnWindowOpened() {
    ClearEntries();
    const std::uint64_t thisOpening = ++opening;
    // Without the link there is nothing to play: the notice stands in for the list, and no request
    // goes out to start a reconnection of its own.
    if (!Quarvel::API::API::Instance().IsConnected()) {
        Platform::Log::Info("Categories wait for the connection");
        if (auto* notice = emptyNotice.Get()) notice->SetActive(true);
        return;
    }
    const auto& manager = TriviaManager::Instance();
    if (manager.featuredCategory && manager.featuredExpiration > UtcTime::Now()) {
        RenderList();
        return;
    }
    Platform::WeakRef<CategoryWindow> self(this);
    APIMessage(Quarvel::API::Messages::CategoryFeatured).Send([self, thisOpening](const APIResponse& reply) {
        TakeFeatured(reply);
        auto* window = self.Get();
        if (window && window->opening == thisOpening) window->RenderList();
    });
}

void CategoryWindow::ClearEntries() {
    for (auto& entry : entries) {
        if (auto* object = entry.Get()) object->GetNode().Destroy();
    }
    entries.clear();
}

void CategoryWindow::RenderList() {
    ClearEntries();
    const auto& manager = TriviaManager::Instance();
    auto list = manager.categories;
    if (const auto& featured = manager.featuredCategory) {
        std::stable_sort(list.begin(), list.end(), [&featured](const auto& a, const auto& b) {
            return (a && a->id == featured->id) && !(b && b->id == featured->id);
        });
    }
    Platform::Node* templ = categoryTemplate.Get();
    Platform::Node* parent = categoryParent.Get();
    if (templ && parent) {
        for (const auto& category : list) {
            // The server cannot queue for a category without an id; such an entry is no use to list.
            if (!category || category->id <= 0) {
                Platform::Log::Warning("Category without an id left out of the list");
                continue;
            }
            Platform::Node& row = templ->Instantiate(*parent);
            row.SetName(fmt::format("Entry{}", category->id));  // a path a script can tap
            auto* object = row.GetComponent<CategoryObject>();
            if (!object) {
                Platform::Log::Error("The category template has no CategoryObject");
                row.Destroy();
                break;
            }
            object->Render(category);
            entries.emplace_back(object);
        }
    }
    if (auto* notice = emptyNotice.Get()) notice->SetActive(entries.empty());
}
