// StoreDatabase: reading the catalogue, entry by entry, and its lookups.
#include "store/StoreDatabase.h"

#include "locale/Localization.h"
#include "platform/core/Log.h"
#include "util/ResourcePath.h"

#include <fmt/format.h>

#include <fstream>
#include <limits>

namespace {

using Json = nlohmann::json;
using Platform::Log;

// Thrown by the readers below: the entry being read is left out, for this reason.
struct BadEntry {
    // Ends the log line that ReadAll writes, after "left out:", so it is worded as a phrase such
    // as "it has no price".
    std::string reason;
};

// A null member counts as absent, which lets every reader below keep the default for both. The
// pointer leads into the document and lasts only as long as it does.
const Json* Member(const Json& object, const char* key) {
    auto it = object.find(key);
    return (it == object.end() || it->is_null()) ? nullptr : &*it;
}

// Leaves `out` untouched when the member is absent, so the caller's initial value is the default.
// A number written with a fraction, even 5.0, is refused because it is not stored as an integer.
void Read(const Json& object, const char* key, std::int32_t& out) {
    const Json* value = Member(object, key);
    if (!value) return;
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each is
    // compared in its own type. 3000000000 is unsigned and above 2147483647, so it is refused
    // rather than wrapped by the cast below.
    const bool fits = value->is_number_integer() &&
                      (value->is_number_unsigned()
                           ? value->get<std::uint64_t>() <= static_cast<std::uint64_t>(high)
                           : value->get<std::int64_t>() >= low && value->get<std::int64_t>() <= high);
    if (!fits) throw BadEntry{fmt::format("\"{}\" is not a 32-bit whole number", key)};
    out = static_cast<std::int32_t>(value->get<std::int64_t>());
}

// Only an unsigned value can exceed the range here: 9223372036854775808 is one past the maximum
// and would turn negative in the conversion. Signed values already fit.
void Read(const Json& object, const char* key, std::int64_t& out) {
    const Json* value = Member(object, key);
    if (!value) return;
    if (!value->is_number_integer() ||
        (value->is_number_unsigned() &&
         value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
        throw BadEntry{fmt::format("\"{}\" is not a 64-bit whole number", key)};
    out = value->get<std::int64_t>();
}

// Whole numbers are accepted too, so 2 reads as 2.0.
void Read(const Json& object, const char* key, float& out) {
    const Json* value = Member(object, key);
    if (!value) return;
    if (!value->is_number()) throw BadEntry{fmt::format("\"{}\" is not a number", key)};
    out = value->get<float>();
}

void Read(const Json& object, const char* key, bool& out) {
    const Json* value = Member(object, key);
    if (!value) return;
    if (!value->is_boolean()) throw BadEntry{fmt::format("\"{}\" is not true or false", key)};
    out = value->get<bool>();
}

void Read(const Json& object, const char* key, std::string& out) {
    const Json* value = Member(object, key);
    if (!value) return;
    if (!value->is_string()) throw BadEntry{fmt::format("\"{}\" is not a text", key)};
    out = value->get<std::string>();
}

// Passes the same value through once it is known to be an object; `what` is the wording the log
// uses for it.
const Json& Object(const Json& value, const char* what) {
    if (!value.is_object()) throw BadEntry{fmt::format("{} is not an object", what)};
    return value;
}

// A nested list: an object whose "items" is an array ("costs", "payouts"); absent means empty.
const Json* ListItems(const Json& object, const char* key) {
    const Json* list = Member(object, key);
    if (!list) return nullptr;
    if (!list->is_object()) throw BadEntry{fmt::format("\"{}\" is not an object", key)};
    const Json* items = Member(*list, "items");
    if (items && !items->is_array()) throw BadEntry{fmt::format("\"{}.items\" is not an array", key)};
    return items;
}

// A price must be at least 1 while a payout may be 0. A cost of 0 is thus refused with "amount 0
// is not within 1 to 1000000", and the same figure passes for a payout.
void CheckAmount(std::int32_t amount, bool price, const char* what) {
    if (amount < (price ? 1 : 0) || amount > StoreDatabase::MaxAmount)
        throw BadEntry{fmt::format("{} amount {} is not within {} to {}", what, amount, price ? 1 : 0,
                                   StoreDatabase::MaxAmount)};
}

// Members not written keep the defaults of StoreCategory. An entry without an id therefore gets 0,
// and a second such entry is left out as a duplicate.
StoreCategory CategoryFrom(const Json& value) {
    const Json& record = Object(value, "the entry");
    StoreCategory category;
    Read(record, "id", category.id);
    Read(record, "name", category.name);
    Read(record, "titleKey", category.titleKey);
    Read(record, "descriptionKey", category.descriptionKey);
    return category;
}

StoreItemDefinition ItemFrom(const Json& value) {
    const Json& record = Object(value, "the entry");
    StoreItemDefinition item;
    Read(record, "id", item.id);
    Read(record, "path", item.path);
    return item;
}

// Every value field is read and type-checked whatever `type` says, so a wrongly typed field that
// is not in use still rejects the entry.
PayoutMeta MetaFrom(const Json& value) {
    const Json& record = Object(value, "a payout's metadata entry");
    PayoutMeta meta;
    Read(record, "id", meta.id);
    Read(record, "key", meta.key);
    // Read as a plain integer first, so that a number outside the enum is refused before the cast.
    // SongGroup must stay the last enumerator for this bound to hold, and the message repeats its
    // value, 4.
    std::int32_t type = 0;
    Read(record, "type", type);
    if (type < 0 || type > static_cast<std::int32_t>(ValueType::SongGroup))
        throw BadEntry{fmt::format("metadata type {} is none of 0 to 4", type)};
    meta.type = static_cast<ValueType>(type);
    Read(record, "gameObjPath", meta.gameObjPath);
    Read(record, "n", meta.n);
    Read(record, "f", meta.f);
    Read(record, "s", meta.s);
    if (const Json* group = Member(record, "songGroup")) {
        const Json& songGroup = Object(*group, "\"songGroup\"");
        Read(songGroup, "id", meta.songGroup.id);
        Read(songGroup, "name", meta.songGroup.name);
    }
    return meta;
}

// Any failure throws, so one bad cost, payout or metadata entry drops the whole product instead of
// selling it with a part missing. The database must already hold its categories and items, since
// both are looked up here.
ProductDefinition ProductFrom(const Json& value, const StoreDatabase& database) {
    const Json& record = Object(value, "the entry");
    ProductDefinition product;
    Read(record, "sku", product.sku);
    Read(record, "id", product.id);
    Read(record, "name", product.name);
    Read(record, "desc", product.desc);
    Read(record, "nameLocaleId", product.nameLocaleId);
    Read(record, "descLocaleId", product.descLocaleId);
    Read(record, "category", product.category);
    Read(record, "iconPath", product.iconPath);
    // A missing sku leaves the string empty and is caught here too.
    if (product.sku.empty()) throw BadEntry{"it has no sku"};
    if (product.sku.size() > StoreDatabase::MaxSkuLength)
        throw BadEntry{fmt::format("its sku is over {} characters", StoreDatabase::MaxSkuLength)};
    // A product that names no category has 0 and passes only if the catalogue has a category with
    // that id.
    if (!database.GetCategory(product.category))
        throw BadEntry{fmt::format("category {} is not in the catalogue", product.category)};
    // Absent costs give no list and skip the loop; the check for an empty price below then rejects
    // the product.
    if (const Json* costs = ListItems(record, "costs")) {
        for (const Json& entry : *costs) {
            const Json& cost = Object(entry, "a cost");
            ProductCost read;
            Read(cost, "item", read.item);
            // If absent, the amount stays 0, which the minimum of 1 for prices refuses.
            Read(cost, "amount", read.amount);
            if (!database.GetItem(read.item))
                throw BadEntry{
                    fmt::format("a cost names store item {}, which is not in the catalogue", read.item)};
            CheckAmount(read.amount, true, "a cost's");
            product.costs.items.push_back(read);
        }
    }
    // Nothing can be charged for it: the server would not sell it either.
    if (product.costs.items.empty()) throw BadEntry{"it has no price"};
    // Unlike costs, payouts may be absent or empty, and the product is still accepted.
    if (const Json* payouts = ListItems(record, "payouts")) {
        for (const Json& entry : *payouts) {
            const Json& payout = Object(entry, "a payout");
            Payout read;
            Read(payout, "item", read.item);
            Read(payout, "hasAmount", read.hasAmount);
            // An absent amount stays 0 and is accepted, whatever hasAmount says.
            Read(payout, "amount", read.amount);
            if (!database.GetItem(read.item))
                throw BadEntry{
                    fmt::format("a payout names store item {}, which is not in the catalogue", read.item)};
            CheckAmount(read.amount, false, "a payout's");
            if (const Json* metadata = Member(payout, "metadata")) {
                if (!metadata->is_array()) throw BadEntry{"a payout's \"metadata\" is not an array"};
                for (const Json& meta : *metadata) read.metadata.push_back(MetaFrom(meta));
            }
            // Moved so that the metadata list is not copied.
            product.payouts.items.push_back(std::move(read));
        }
    }
    return product;
}

// Reads every element of the document's array `key` with `read`; a bad element is logged and skipped.
template <typename Record, typename ReadOne>
void ReadAll(const Json& document, const char* key, std::vector<Record>& out, ReadOne read) {
    // Precondition: the document is an object, which FromJson checks before the first call.
    const Json* array = Member(document, key);
    if (!array) {
        Log::Warning("Store Database has no \"{}\"; none are loaded", key);
        return;
    }
    if (!array->is_array()) {
        Log::Error("Store Database: \"{}\" is not an array; none are loaded", key);
        return;
    }
    // Counted by index because the log names an entry by its position, starting at 0.
    for (std::size_t index = 0; index < array->size(); ++index) {
        try {
            // The callbacks append to `out` only as their last step, so an entry that throws
            // leaves nothing half-read in the list. Only BadEntry is caught; any other exception
            // ends the whole load.
            read((*array)[index], out);
        } catch (const BadEntry& bad) {
            Log::Error("Store Database: {} entry {} left out: {}", key, index, bad.reason);
        }
    }
}

}  // namespace

// An empty path is a normal "no asset" and is not logged, while an invalid one is. Callers get the
// same empty result for both.
std::optional<std::string> StoreAsset(std::string_view resourcePath, const char* invalidMessage) {
    const auto path = Quarvel::ResourcePath::Parse(resourcePath);
    switch (path.status) {
        case Quarvel::ResourcePath::Status::Empty:
            return std::nullopt;
        case Quarvel::ResourcePath::Status::Invalid:
            Log::Error("{}", invalidMessage);
            return std::nullopt;
        case Quarvel::ResourcePath::Status::Valid:
            break;
    }
    // The parsed name and extension are joined again: "store/icons/gems" and "png" give
    // "store/icons/gems.png".
    return path.name + "." + path.extension;
}

const std::optional<std::string>& PayoutMeta::DisplayObject() const {
    if (!resolved) {
        // Set before the outcome is known, so a failed path is remembered as well and its error is
        // not logged on every call. A later change to gameObjPath is not picked up.
        resolved = true;
        displayObject = StoreAsset(gameObjPath, "Failed to Load StoreMetaObject, path was invalid!");
    }
    return displayObject;
}

// Ids are not checked for duplicates on reading, so the first match wins. The pointer leads into
// `metadata` and is invalid once that list changes.
const PayoutMeta* Payout::GetMetaById(std::int32_t metaId) const {
    for (const auto& meta : metadata)
        if (meta.id == metaId) return &meta;
    return nullptr;
}

const PayoutMeta* Payout::GetMetaByKey(std::string_view metaKey) const {
    for (const auto& meta : metadata)
        if (meta.key == metaKey) return &meta;
    return nullptr;
}

namespace {

// Gives an empty text while no locale is current.
std::string LocaleText(std::int32_t keyId) {
    const auto& localization = Quarvel::Language::Localization::Instance();
    const auto* locale = localization.CurrentLocale();
    return locale ? locale->GetText(keyId) : std::string();
}

}  // namespace

// Looked up on each call, so the text follows a locale change. The catalogue's own `name` member
// is not a fallback here.
std::string ProductDefinition::Name() const {
    return LocaleText(nameLocaleId);
}

std::string ProductDefinition::Desc() const {
    return LocaleText(descLocaleId);
}

// Works as PayoutMeta::DisplayObject does: resolved once, with failure kept as none.
const std::optional<std::string>& ProductDefinition::Icon() const {
    if (!iconResolved) {
        iconResolved = true;
        icon = StoreAsset(iconPath, "Failed to Load Item Icon, path was invalid!");
    }
    return icon;
}

// Also serves during loading, to find duplicates and to check what products refer to. The pointer
// leads into `items`, so adding entries can invalidate it.
const StoreItemDefinition* StoreDatabase::GetItem(std::int32_t itemId) const {
    for (const auto& item : items)
        if (item.id == itemId) return &item;
    return nullptr;
}

const StoreCategory* StoreDatabase::GetCategory(std::int32_t categoryId) const {
    for (const auto& category : categories)
        if (category.id == categoryId) return &category;
    return nullptr;
}

// The comparison is exact and case-sensitive.
const ProductDefinition* StoreDatabase::GetProduct(std::string_view sku) const {
    for (const auto& product : products)
        if (product.sku == sku) return &product;
    return nullptr;
}

// Each list is checked against what has been accepted so far, so the first valid entry with an id
// or sku wins and later ones are logged and left out.
StoreDatabase StoreDatabase::FromJson(const Json& document) {
    StoreDatabase database;
    if (!document.is_object()) {
        Log::Error("Store Database is not a JSON object; the store is empty");
        return database;
    }
    // Shelves and items first: products are checked against them.
    ReadAll(document, "categories", database.categories, [&](const Json& value, auto& out) {
        StoreCategory category = CategoryFrom(value);
        if (database.GetCategory(category.id))
            throw BadEntry{fmt::format("an earlier category has the id {}", category.id)};
        out.push_back(std::move(category));
    });
    // An item left out here takes along every product that names it in a cost or payout, because
    // ProductFrom will not find it.
    ReadAll(document, "items", database.items, [&](const Json& value, auto& out) {
        StoreItemDefinition item = ItemFrom(value);
        if (database.GetItem(item.id)) throw BadEntry{fmt::format("an earlier item has the id {}", item.id)};
        out.push_back(std::move(item));
    });
    ReadAll(document, "products", database.products, [&](const Json& value, auto& out) {
        ProductDefinition product = ProductFrom(value, database);
        // Checked after the product has been read in full, so an entry rejected for another reason
        // does not claim its sku and a later valid one can still use it.
        if (database.GetProduct(product.sku))
            throw BadEntry{fmt::format("an earlier product has the sku \"{}\"", product.sku)};
        out.push_back(std::move(product));
    });
    return database;
}

StoreDatabase StoreDatabase::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::Error("Store Database {} cannot be read; the store is empty", path);
        return {};
    }
    // With exceptions turned off, a syntax error, or an empty file, yields a discarded value,
    // which the next check turns into an empty catalogue.
    const Json document = Json::parse(file, nullptr, false);
    if (document.is_discarded()) {
        Log::Error("Store Database {} is not valid JSON; the store is empty", path);
        return {};
    }
    return FromJson(document);
}
