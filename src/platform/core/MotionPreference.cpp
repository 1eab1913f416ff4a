// MotionPreference: the precedence, GTK's settings.ini and the desktop settings portal.
#include "platform/core/MotionPreference.h"

#include "platform/core/Log.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace Platform::MotionPreference {
namespace {

// Returns a view into the caller's text, so the result must not outlive it. The cast is needed
// because std::isspace is undefined for most negative char values.
std::string_view Trim(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Takes true, false, 1 and 0 in any letter case; other text gives none, so the caller can tell a
// bad value from false.
std::optional<bool> ParseBool(std::string_view value) {
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "true" || lower == "1") return true;
    if (lower == "false" || lower == "0") return false;
    return std::nullopt;
}

// Ownership of a GLib reference, for the early returns below.
struct Unref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
    void operator()(GDBusConnection* bus) const { g_object_unref(bus); }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref>;

// One portal setting, unwrapped from its variant(s); none when the portal has no such key.
Ref<GVariant> ReadSetting(GDBusConnection* bus, const char* group, const char* key, int timeoutMs,
                          bool& reachable) {
    // Asks ReadOne first and falls back to Read on portals that do not know it. A null result has
    // two meanings, told apart by reachable: left as it was when the portal answered with an error
    // of its own, set to false when no usable answer came.
    constexpr const char* name = "org.freedesktop.portal.Desktop";
    constexpr const char* path = "/org/freedesktop/portal/desktop";
    constexpr const char* interface = "org.freedesktop.portal.Settings";
    GError* error = nullptr;
    Ref<GVariant> reply(g_dbus_connection_call_sync(bus, name, path, interface, "ReadOne",
                                                    g_variant_new("(ss)", group, key), G_VARIANT_TYPE("(v)"),
                                                    G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &error));
    // Portals before ReadOne wrap the value in one more variant.
    bool wrapped = false;
    if (!reply && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
        g_clear_error(&error);
        reply.reset(g_dbus_connection_call_sync(bus, name, path, interface, "Read",
                                                g_variant_new("(ss)", group, key), G_VARIANT_TYPE("(v)"),
                                                G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &error));
        wrapped = true;
    }
    if (!reply) {
        // A missing key is an answer; no portal, no bus or a timeout is not.
        gchar* remote = error ? g_dbus_error_get_remote_error(error) : nullptr;
        // The remote name is null for errors raised on this side, such as a timeout, and has
        // another prefix when the bus itself reports that nobody owns the portal's name.
        if (!remote || !std::string_view(remote).starts_with("org.freedesktop.portal.Error"))
            reachable = false;
        g_free(remote);
        g_clear_error(&error);
        return nullptr;
    }
    GVariant* value = nullptr;
    // Takes off the variant inside the reply tuple and returns a new reference, which inner then
    // owns. After Read one more variant may remain, and the step below takes that off too.
    g_variant_get(reply.get(), "(v)", &value);
    Ref<GVariant> inner(value);
    if (wrapped && inner && g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT))
        inner.reset(g_variant_get_variant(inner.get()));
    return inner;
}

}  // namespace

// A player's choice of false still beats a desktop that asks for less motion: Decide(false, false,
// true) is false. With nothing known, motion stays full.
bool Decide(bool flag, std::optional<bool> playerChoice, std::optional<bool> desktopReduces) {
    if (flag) return true;
    if (playerChoice) return *playerChoice;
    return desktopReduces.value_or(false);
}

// Answers in the reversed sense of the key: under [Settings], gtk-enable-animations=0 gives true.
// None means that no usable value was found there. A bad value leaves an earlier good one in
// force.
std::optional<bool> ReduceFromGtkSettings(std::string_view text, std::string_view source) {
    std::optional<bool> reduce;
    bool inSettings = false;
    std::istringstream lines{std::string(text)};
    for (std::string raw; std::getline(lines, raw);) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inSettings = line == "[Settings]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inSettings || equals == std::string_view::npos) continue;
        if (Trim(line.substr(0, equals)) != "gtk-enable-animations") continue;
        const std::string_view value = Trim(line.substr(equals + 1));
        if (const auto enabled = ParseBool(value)) {
            reduce = !*enabled;  // the last one stands, as in GTK
        } else {
            Log::Warning("{}: gtk-enable-animations has the value \"{}\", not true or false; passed over",
                         source, value);
        }
    }
    return reduce;
}

// Lists candidates in the order in which they are to be tried: the user's folder, the system
// folders, then /etc. Whether they exist is not checked here. The environment comes in through
// getenv, so a caller can supply its own.
std::vector<std::filesystem::path> GtkSettingsFiles(const std::function<const char*(const char*)>& getenv) {
    const auto get = [&](const char* name) -> std::string {
        const char* value = getenv(name);
        return value ? value : "";
    };
    std::vector<std::filesystem::path> files;
    std::filesystem::path user = get("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset, as the XDG base directory specification asks;
    // without HOME as well, the user's files are left out.
    if (user.empty() || user.is_relative()) {
        const std::string home = get("HOME");
        if (!home.empty())
            user = std::filesystem::path(home) / ".config";
        else
            user.clear();
    }
    if (!user.empty()) {
        files.push_back(user / "gtk-3.0" / "settings.ini");
        files.push_back(user / "gtk-4.0" / "settings.ini");
    }
    std::string dirs = get("XDG_CONFIG_DIRS");
    if (dirs.empty()) dirs = "/etc/xdg";
    // For "/a:/b" the parts start at 0 and 3, then start becomes 6, past the size of 5, and the
    // loop ends. Empty and relative parts fail the is_absolute test.
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path dir = dirs.substr(start, end - start);
        if (dir.is_absolute()) files.push_back(dir / "gtk-3.0" / "settings.ini");
        start = end + 1;
    }
    files.push_back("/etc/gtk-3.0/settings.ini");
    return files;
}

// The first file with a usable value decides; one that cannot be opened or lacks the key passes
// the question on to the next.
std::optional<bool> ReduceFromGtkFiles(const std::vector<std::filesystem::path>& files) {
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        if (auto reduce = ReduceFromGtkSettings(text.str(), file.string())) return reduce;
    }
    return std::nullopt;
}

// Blocks the calling thread. The timeout limits each portal call, not the whole query, which can
// make several.
std::optional<bool> ReduceFromPortal(std::chrono::milliseconds timeout) {
    // No bus address means no session to ask, and GLib would otherwise try to launch a bus of its own.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    if ((!address || !*address) &&
        !(runtime && *runtime && std::filesystem::exists(std::string(runtime) + "/bus", ignored)))
        return std::nullopt;
    GError* error = nullptr;
    Ref<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
    if (!bus) {
        Log::Info("No session bus to ask for the desktop's motion setting: {}",
                  error ? error->message : "unknown");
        g_clear_error(&error);
        return std::nullopt;
    }
    // Raised to at least 1 because GDBus reads -1 as its own default timeout.
    const int ms = static_cast<int>(std::max<std::int64_t>(1, timeout.count()));
    bool reachable = true;
    std::optional<bool> reduce;
    if (auto value = ReadSetting(bus.get(), "org.freedesktop.appearance", "reduced-motion", ms, reachable);
        value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32)) {
        // 1 asks for less motion; 0 is "no preference", which the desktop's own key may still refine.
        if (g_variant_get_uint32(value.get()) == 1) return true;
        reduce = false;
    }
    // With no portal answering, a second query could spend another timeout for nothing.
    if (!reachable) return std::nullopt;
    if (auto value =
            ReadSetting(bus.get(), "org.gnome.desktop.interface", "enable-animations", ms, reachable);
        value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN)) {
        return !g_variant_get_boolean(value.get());
    }
    // Holds false when reduced-motion was read but was not 1 and the second key gave nothing; none
    // when neither key gave a value, which sends ReadDesktop on to the GTK files.
    return reduce;
}

// A portal answer of false is still an answer: the optional is set, so the GTK files are not
// consulted.
std::optional<bool> ReadDesktop() {
    if (auto reduce = ReduceFromPortal(std::chrono::milliseconds(1000))) {
        Log::Info("The desktop's settings portal asks for {} motion", *reduce ? "reduced" : "full");
        return reduce;
    }
    if (auto reduce =
            ReduceFromGtkFiles(GtkSettingsFiles([](const char* name) { return std::getenv(name); }))) {
        Log::Info("GTK's settings ask for {} motion", *reduce ? "reduced" : "full");
        return reduce;
    }
    return std::nullopt;
}

}  // namespace Platform::MotionPreference
