// The desktop settings portal as the client reads it: a fake portal on a private session bus of its own
// (a real dbus-daemon), answering from a table, in the current and the older form of the interface.
#include "platform/core/MotionPreference.h"

#include "support/Spawn.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using Platform::MotionPreference::ReduceFromPortal;

namespace {

// GDBus checks each incoming call against this description and refuses other argument types before
// Answer sees them, so Answer can unpack two strings unchecked. Both methods stand here for both
// forms; Answer itself plays the older portal's lack of ReadOne.
constexpr const char* settingsXml = R"(<node><interface name="org.freedesktop.portal.Settings">
  <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
  <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
</interface></node>)";

// What the fake portal holds: "group key" to the value it gives (a text form GVariant parses).
struct Portal {
    // Guards both fields below: the test's thread changes them between questions while the serving
    // thread reads them in Answer.
    std::mutex lock;
    std::map<std::string, std::string> values;
    bool older = false;  // only Read, whose value is wrapped in one more variant
};

void Answer(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
            GDBusMethodInvocation* invocation, gpointer data) {
    auto* portal = static_cast<Portal*>(data);
    std::lock_guard guard(portal->lock);
    const bool readOne = std::string_view(method) == "ReadOne";
    if (readOne && portal->older) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                   "no ReadOne here");
        return;
    }
    const char* group = nullptr;
    const char* key = nullptr;
    g_variant_get(parameters, "(&s&s)", &group, &key);
    const auto found = portal->values.find(std::string(group) + " " + key);
    if (found == portal->values.end()) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                                   "no such key");
        return;
    }
    GVariant* value = g_variant_parse(nullptr, found->second.c_str(), nullptr, nullptr, nullptr);
    // The "(v)" below adds one variant by itself, so for "uint32 1" ReadOne replies (<uint32 1>)
    // and Read (<<uint32 1>>), whether or not older is set.
    if (!readOne) value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
}

class MotionPortal : public testing::Test {
  protected:
    void SetUp() override {
        const char* program = "/usr/bin/dbus-daemon";
        if (access(program, X_OK) != 0) GTEST_SKIP() << "no dbus-daemon to run a session bus";
        // The address comes on a pipe of its own; the daemon's complaints go nowhere.
        int fds[2];
        // pipe() leaves close-on-exec off, so the daemon can write to the descriptor number named
        // on its command line.
        ASSERT_EQ(pipe(fds), 0);
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        daemon = Testing::Spawn(
            {program, "--session", "--nofork", "--nopidfile", "--print-address=" + std::to_string(fds[1])},
            quiet);
        // With this copy of the write end still open, a daemon that died without printing would
        // never give end of file, and the loop below would hang instead of leaving address empty.
        close(fds[1]);
        close(quiet);
        std::string address;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') address += c;
        close(fds[0]);
        ASSERT_FALSE(address.empty()) << "dbus-daemon gave no address";
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

        context = g_main_context_new();
        loop = g_main_loop_new(context, false);
        GError* error = nullptr;
        // MESSAGE_BUS_CONNECTION makes GDBus say Hello to the daemon first; without that the bus
        // would take no RequestName from this connection.
        service = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        ASSERT_NE(service, nullptr) << (error ? error->message : "");
    }

    // The serving thread uses loop, context and portal, so it is stopped and joined before any of
    // them goes.
    void TearDown() override {
        if (loop) {
            g_main_loop_quit(loop);
            g_main_context_wakeup(context);
        }
        if (serving.joinable()) serving.join();
        if (service) g_object_unref(service);
        if (loop) g_main_loop_unref(loop);
        if (context) g_main_context_unref(context);
        // kill() with -1 would signal every process the user may signal, hence the test for a real
        // pid. waitpid keeps the ended daemon from staying as a zombie.
        if (daemon > 0) {
            kill(daemon, SIGTERM);
            waitpid(daemon, nullptr, 0);
        }
    }

    // Puts the portal on the bus; its calls are answered on a thread of its own.
    void StartPortal() {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(settingsXml, nullptr);
        ASSERT_NE(node, nullptr);
        // GDBus delivers an object's calls to the context that is the thread's default at
        // registration. Without the push they would go to the global context, which nothing here
        // runs, and no question would be answered.
        g_main_context_push_thread_default(context);
        static const GDBusInterfaceVTable vtable{&Answer, nullptr, nullptr, {}};
        GError* error = nullptr;
        const guint id =
            g_dbus_connection_register_object(service, "/org/freedesktop/portal/desktop", node->interfaces[0],
                                              &vtable, &portal, nullptr, &error);
        g_main_context_pop_thread_default(context);
        g_dbus_node_info_unref(node);
        ASSERT_NE(id, 0u) << (error ? error->message : "");
        // The name is asked for only once the object is registered, so a client that finds the
        // name also finds the object. Calls arriving before the loop runs wait in context.
        GVariant* owned = g_dbus_connection_call_sync(
            service, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        ASSERT_NE(owned, nullptr) << (error ? error->message : "");
        g_variant_unref(owned);
        serving = std::thread([this] {
            g_main_context_push_thread_default(context);
            g_main_loop_run(loop);
            g_main_context_pop_thread_default(context);
        });
    }

    // Googletest calls TearDown even after SetUp skipped or failed halfway, so these start at
    // values that mean not made yet, and TearDown tests each before letting go.
    pid_t daemon = -1;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* service = nullptr;
    std::thread serving;
    Portal portal;
};

}  // namespace

TEST_F(MotionPortal, TheAppearanceKeyThenTheDesktopsOwnAnswerInEitherFormOfThePortal) {
    EXPECT_EQ(ReduceFromPortal(std::chrono::milliseconds(2000)), std::nullopt) << "a bus without a portal";
    StartPortal();

    const std::optional<bool> none;
    const std::string appearance = "org.freedesktop.appearance reduced-motion";
    const std::string gnome = "org.gnome.desktop.interface enable-animations";
    // An appearance of 1 settles it, even over enabled animations. With 0 the desktop's own key
    // still counts: 0 and "false" give true, 0 alone gives false, and so does an unknown number
    // such as 7.
    const struct {
        std::map<std::string, std::string> values;
        std::optional<bool> reduce;
    } cases[] = {
        {{}, none},
        {{{appearance, "uint32 1"}}, true},
        {{{appearance, "uint32 1"}, {gnome, "true"}}, true},
        {{{appearance, "uint32 0"}}, false},
        {{{appearance, "uint32 0"}, {gnome, "false"}}, true},
        {{{gnome, "false"}}, true},
        {{{gnome, "true"}}, false},
        // Values of the wrong type are no answer.
        {{{appearance, "'reduce'"}, {gnome, "int32 0"}}, none},
        {{{appearance, "uint32 7"}}, false},
    };
    for (const bool older : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (older ? "Read: " : "ReadOne: ") << testing::PrintToString(c.values));
            {
                // Released before the question is asked: held any longer, it would block Answer
                // and the question would run into its time limit.
                std::lock_guard guard(portal.lock);
                portal.values = c.values;
                portal.older = older;
            }
            EXPECT_EQ(ReduceFromPortal(std::chrono::milliseconds(2000)), c.reduce);
        }
    }
}

// SetUp's bus still runs here, but nothing names it. GLib also looks for a socket called bus in
// XDG_RUNTIME_DIR, so that is pointed at the temporary folder to keep the user's own session bus
// out of reach.
TEST_F(MotionPortal, NoSessionBusAddressMeansNoQuestionAndNoBusStarted) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", testing::TempDir().c_str(), 1);
    EXPECT_EQ(ReduceFromPortal(std::chrono::milliseconds(2000)), std::nullopt);
}
