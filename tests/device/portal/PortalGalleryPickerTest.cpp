// The portal picker against a fake file chooser portal on the session bus (the test's own D-Bus
// connection, on a thread of its own): the check of the session, the open-file call with its title and
// filters, the chosen file, the player's dismissal, a cancel from the game, and a session without the
// portal, where picks fall back to drops and script lines.
#include "platform/device/PortalGalleryPicker.h"

#include "platform/core/MainThreadQueue.h"
#include "support/LogCapture.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using Platform::GalleryPicker;
using Platform::PickResult;
using Outcome = PickResult::Outcome;

namespace {

// The order of the interfaces matters: Serve registers interfaces[0] as the file chooser, and
// Method registers interfaces[1] for each request.
constexpr const char* Introspection = R"(<node>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="s" name="title" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Request">
    <method name="Close"/>
  </interface>
</node>)";

// A file chooser portal that answers by the dialog's title: "answer" picks a file, "dismiss" is the
// player closing the dialog, anything else waits until the request is closed.
class FakePortal {
  public:
    // What one OpenFile call asked for. offersPng is set if any of its filters lists the PNG type,
    // not just the first.
    struct Call {
        std::string title;
        std::string firstFilter;
        bool offersPng = false;
    };

    // Blocks until Serve has either taken the portal's name or given up, so Serving() is settled
    // once the constructor returns. The context and loop are made before the thread starts because
    // Serve uses both.
    explicit FakePortal(std::string file) : file(std::move(file)) {
        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
        thread = std::thread([this] { Serve(); });
        std::unique_lock guard(lock);
        ready.wait(guard, [this] { return started; });
    }
    // The quit is posted to the context rather than called directly. The serving thread holds that
    // context, so a quit that comes before the loop runs is kept until it does. The join comes
    // before the unrefs because the thread uses both objects to its end.
    ~FakePortal() {
        g_main_context_invoke(
            context,
            [](gpointer data) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(data));
                return G_SOURCE_REMOVE;
            },
            loop);
        thread.join();
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    bool Serving() const { return owned; }
    // Returns a copy taken under the lock, since Method appends on the serving thread while the
    // test reads.
    std::vector<Call> Calls() {
        std::lock_guard guard(lock);
        return calls;
    }
    int Closed() const { return closed; }

  private:
    void Serve() {
        // GDBus delivers an object's calls to the context that was the thread's default when the
        // object was registered. Without this push they would go to the global context and not to
        // this loop.
        g_main_context_push_thread_default(context);
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        GError* error = nullptr;
        if (address) {
            // Opens a private connection instead of the process-wide shared one, so closing it at
            // the end also gives up the portal's name.
            bus = g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
            // A failed connection leaves bus null, which skips the registration and the loop, and
            // Serving() stays false.
            g_clear_error(&error);
        }
        if (bus) {
            info = g_dbus_node_info_new_for_xml(Introspection, nullptr);
            static const GDBusInterfaceVTable vtable = {
                &FakePortal::Method, &FakePortal::Property, nullptr, {}};
            // The object is registered before the name is requested, so whoever sees the name
            // appear finds the file chooser already there.
            g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[0],
                                              &vtable, this, nullptr, nullptr);
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u /* do not queue */),
                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            guint result = 0;
            if (reply) {
                g_variant_get(reply, "(u)", &result);
                g_variant_unref(reply);
            }
            // RequestName replies 1 for the new owner. If a real portal holds the name, the
            // no-queue flag makes the reply 3, owned stays false and the test skips its second
            // half.
            owned = result == 1;
        }
        {
            // Set whether or not serving worked, or the constructor would wait forever. Holding
            // the lock keeps the wake-up from slipping between its check and its wait.
            std::lock_guard guard(lock);
            started = true;
        }
        ready.notify_all();
        if (bus) g_main_loop_run(loop);
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        // Freed only after the loop has ended and the connection is closed, because Method reads
        // interfaces[1] from it for each request.
        if (info) g_dbus_node_info_unref(info);
        g_main_context_pop_thread_default(context);
    }

    static GVariant* Property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                              GError**, gpointer) {
        return std::string(name) == "version" ? g_variant_new_uint32(3) : nullptr;
    }

    // Serves both the file chooser and the request objects, told apart by the interface name, on
    // the loop's thread. Each path must answer the invocation exactly once, since the return call
    // takes it over.
    static void Method(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar* interface,
                       const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                       gpointer data) {
        auto* self = static_cast<FakePortal*>(data);
        // Counts the close but sends no Response, so the cancelled result of a "wait" pick has to
        // come from the picker itself.
        if (std::string(interface) == "org.freedesktop.portal.Request") {
            ++self->closed;
            g_dbus_method_invocation_return_value(invocation, nullptr);
            return;
        }
        if (std::string(method) != "OpenFile") {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                                       method);
            return;
        }
        const gchar* parent = nullptr;
        const gchar* title = nullptr;
        GVariant* options = nullptr;
        // The "&s" strings are borrowed from the parameters, while "@a{sv}" hands over a reference
        // that must be released below.
        g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
        Call call{title, "", false};
        // Stays "t" when the caller sends no handle_token, because a failed lookup leaves the
        // variable untouched.
        const gchar* token = "t";
        g_variant_lookup(options, "handle_token", "&s", &token);
        // Each filter is a name with a list of (kind, pattern) pairs, where kind 1 is a MIME type.
        // A filter ("PNG images", [(1, "image/png")]) sets firstFilter to "PNG images" and
        // offersPng to true.
        if (GVariant* filters = g_variant_lookup_value(options, "filters", G_VARIANT_TYPE("a(sa(us))"))) {
            GVariantIter outer;
            g_variant_iter_init(&outer, filters);
            const gchar* name = nullptr;
            GVariantIter* patterns = nullptr;
            // Every step hands out a new pattern iterator, which the loop body has to free.
            while (g_variant_iter_next(&outer, "(&sa(us))", &name, &patterns)) {
                if (call.firstFilter.empty()) call.firstFilter = name;
                guint32 kind = 0;
                const gchar* pattern = nullptr;
                while (g_variant_iter_next(patterns, "(u&s)", &kind, &pattern))
                    if (kind == 1 && std::string(pattern) == "image/png") call.offersPng = true;
                g_variant_iter_free(patterns);
            }
            g_variant_unref(filters);
        }
        g_variant_unref(options);
        {
            // Recorded before any reply goes out, so a test that has its result also finds the
            // call in Calls().
            std::lock_guard guard(self->lock);
            self->calls.push_back(call);
        }
        // The request's path, as the portal names it: the caller's unique name without ':', '.' as '_'.
        std::string escaped = sender + 1;
        for (auto& c : escaped)
            if (c == '.') c = '_';
        // A sender ":1.42" with the token "t" gives a path ending in "request/1_42/t".
        const std::string handle = "/org/freedesktop/portal/desktop/request/" + escaped + "/" + token;
        static const GDBusInterfaceVTable request = {&FakePortal::Method, nullptr, nullptr, {}};
        // Registered before the caller learns the handle, so a Close sent right after the reply
        // finds its object.
        g_dbus_connection_register_object(connection, handle.c_str(), self->info->interfaces[1], &request,
                                          self, nullptr, nullptr);
        // The reply goes out ahead of the Response signal, and the bus keeps that order, so the
        // caller knows the handle first.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", handle.c_str()));

        if (call.title != "answer" && call.title != "dismiss") return;
        GVariantBuilder results;
        g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
        if (call.title == "answer") {
            // The portal hands out URIs, not paths: "cat 1.png" travels as "cat%201.png", and the
            // picker has to decode it. The conversion needs an absolute path.
            gchar* uri = g_filename_to_uri(self->file.c_str(), nullptr, nullptr);
            const gchar* uris[] = {uri, nullptr};
            // The strings are copied into the variant, so uri can be freed straight after. The -1
            // says that the array ends at its null entry.
            g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, -1));
            g_free(uri);
        }
        // Code 0 means a choice and 1 a dismissal, which carries an empty result set. Building the
        // message consumes the builder, and the signal goes to the caller alone.
        g_dbus_connection_emit_signal(
            connection, sender, handle.c_str(), "org.freedesktop.portal.Request", "Response",
            g_variant_new("(ua{sv})", call.title == "answer" ? 0u : 1u, &results), nullptr);
    }

    std::string file;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* info = nullptr;
    std::thread thread;
    // Guards started and calls. The flags owned and closed are atomic instead, so the test can
    // read them without it.
    std::mutex lock;
    std::condition_variable ready;
    bool started = false;
    std::atomic<bool> owned{false};
    std::atomic<int> closed{0};
    std::vector<Call> calls;
};

// Runs main-thread frames until done() holds or ten seconds of real time passed: the bus is real.
bool FramesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // Drained before the check because the picker's results arrive as main-thread work;
        // looking at done() alone would never see them.
        Platform::MainThreadQueue::Instance().Drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

class PortalPicker : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus (run under scripts/with-keyring)";
    }
};

}  // namespace

// One test, so that no other test's fake portal is on the bus while the session is checked without one.
TEST_F(PortalPicker, WithoutThePortalPicksFallBackAndWithItTheDialogAnswersOrIsClosed) {
    {
        // Capturing starts before the picker exists so that its message is not missed. The block
        // ends this picker before the fake portal takes the name.
        Testing::LogCapture log;
        Platform::PortalGalleryPicker picker;
        ASSERT_TRUE(FramesUntil([&] { return log.Mentions("No file chooser portal"); }));
        EXPECT_FALSE(picker.ShowsDialog());
        std::optional<PickResult> result;
        picker.Pick({"Select a PNG image", "image/png"}, [&](const PickResult& r) { result = r; });
        // No frames run between this answer and the check of the result, so the completion has to
        // run inside Answer.
        EXPECT_TRUE(picker.Answer("/home/ada/dropped.png"));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->path, "/home/ada/dropped.png");
    }

    FakePortal portal("/home/ada/Pictures/cat 1.png");
    if (!portal.Serving()) GTEST_SKIP() << "the portal's name is taken on this bus";
    // Created only once the fake owns the name, so that its check of the session finds a portal.
    Platform::PortalGalleryPicker picker;
    ASSERT_TRUE(FramesUntil([&] { return picker.ShowsDialog(); })) << "the session's portal was not found";

    // The titles steer the fake portal. "wait" must stay third, since its branch waits for three
    // calls in total, and the checks after the loop expect "answer" first.
    const struct {
        const char* title;
        Outcome outcome;
        const char* path;
    } cases[] = {
        {"answer", Outcome::Chosen, "/home/ada/Pictures/cat 1.png"},  // from a file: URI, spaces and all
        {"dismiss", Outcome::Cancelled, ""},
        {"wait", Outcome::Cancelled, ""},  // the game cancels it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::optional<PickResult> result;
        picker.Pick({c.title, "image/png"}, [&](const PickResult& r) { result = r; });
        if (std::string(c.title) == "wait") {
            // Cancelling only after the third call has arrived makes sure a request is out on the
            // bus and has to be closed there.
            ASSERT_TRUE(FramesUntil([&] { return portal.Calls().size() == 3; }));
            picker.Cancel();
            // The count runs over the portal's whole life, so this relies on the two answered
            // picks adding no Close of their own.
            EXPECT_TRUE(FramesUntil([&] { return portal.Closed() == 1; })) << "the dialog was not closed";
        }
        ASSERT_TRUE(FramesUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->outcome, c.outcome) << result->error;
        EXPECT_EQ(result->path, c.path);
    }
    const auto calls = portal.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].title, "answer");
    // The pick gave only a title and a MIME type, so the filter's name is one the picker supplies
    // for "image/png".
    EXPECT_EQ(calls[0].firstFilter, "PNG images");
    EXPECT_TRUE(calls[0].offersPng);
}
