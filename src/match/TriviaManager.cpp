// TriviaManager: the category list and the reading of question content.
#include "match/TriviaManager.h"

#include "net/APIMessage.h"
#include "net/DataReader.h"
#include "net/MessageTypes.h"
#include "platform/core/Log.h"

using Quarvel::API::APIResponse;
using Quarvel::API::DataReader;

// Keeps the process's one category list and turns message data into linked question records. The
// first call constructs the manager, whose constructor sends the category request; the reply fills
// the list later, and until then, or after a failure, GetCategory finds nothing. ProcessData is
// static and does not touch that list: it builds a new category, topic and question for each
// message and links question to topic to category.
TriviaManager& TriviaManager::Instance() {
    static TriviaManager instance;
    return instance;
}

TriviaManager::TriviaManager() {
    Quarvel::API::APIMessage(Quarvel::API::Messages::GameCategories).Send([](const APIResponse& reply) {
        if (reply.isError) {
            Platform::Log::Warning("Categories could not be loaded: {}", reply.error);
            return;
        }
        // The reply has to arrive after the constructor has returned, since entering Instance
        // again during its initialisation is undefined.
        auto& manager = Instance();
        if (const auto* list = DataReader::Array(DataReader::Data(reply), "categories");
            list && list->is_array())
            for (const auto& category : *list)
                manager.categories.push_back(std::make_shared<TriviaCategory>(category));
        Platform::Log::Info("Categories loaded: {}", manager.categories.size());
    });
}

std::shared_ptr<TriviaCategory> TriviaManager::GetCategory(std::int32_t id) const {
    for (const auto& category : categories)
        if (category->id == id) return category;
    return nullptr;
}

TriviaData TriviaManager::ProcessData(const nlohmann::ordered_json& data) {
    // Static because the lambda returns a reference to it, which the record constructors then
    // read.
    static const nlohmann::ordered_json none = nlohmann::ordered_json::object();
    auto member = [&data](const char* name) -> const nlohmann::ordered_json& {
        const auto* found = DataReader::Object(data, name);
        return found && found->is_object() ? *found : none;
    };
    TriviaData result;
    result.category = std::make_shared<TriviaCategory>(member("category"));
    result.topic = std::make_shared<TriviaTopic>(member("topic"));
    result.topic->category = result.category;
    const auto* question = DataReader::Object(data, "question");
    // Taken from the message itself, because the question record below exists either way.
    result.hasQuestion = question && question->is_object();
    result.question = std::make_shared<TriviaQuestion>(member("question"));
    result.question->topic = result.topic;
    // Drops answers nested in the question, so the same two answers given in both places count as
    // two and not four.
    result.question->answers.clear();
    if (const auto* answers = DataReader::Array(data, "answers"); answers && answers->is_array())
        for (const auto& answer : *answers) result.question->answers.emplace_back(answer);
    return result;
}
