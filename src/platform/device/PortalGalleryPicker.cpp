// PortalGalleryPicker: the portal's thread, the session check and the open-file call.
#include "platform/device/PortalGalleryPicker.h"

#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"

#include <gio/gio.h>
#include <libportal/portal.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <thread>

namespace Platform {

// Runs file dialogs on a detached thread with a GLib loop of its own and brings their results back
// to the main thread. The constructor starts that thread, which checks the session once and then
// serves tasks until the destructor makes the loop quit. Open queues a portal call, whose answer
// passes through ResultOf and is posted to the main thread, where Finish ends the pick. The thread
// and the picker share the Worker; the map of cancellables is touched on the main thread only, and
// the `alive` token tells posted results whether the picker still exists.
enum class Offer { Unknown, Yes, No };

struct PortalGalleryPicker::Worker {
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    XdpPortal* portal = nullptr;  // the portal's thread only
    // Written by the portal's thread and read by ShowsDialog on another, hence atomic.
    std::atomic<Offer> offer{Offer::Unknown};

    Worker() {
        context = g_main_context_new();
        loop = g_main_loop_new(context, FALSE);
    }
    ~Worker() {
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }

    // Runs `task` on the portal's thread.
    void Invoke(std::function<void()> task) {
        // The task is owned by the GLib call from here on: the destroy callback passed last
        // deletes it after it has run.
        auto* call = new std::function<void()>(std::move(task));
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                // Nothing may unwind through GLib's C frames.
                try {
                    (*static_cast<std::function<void()>*>(data))();
                } catch (const std::exception& failure) {
                    Log::Error("The file dialog's thread failed: {}", failure.what());
                }
                // One run per task; G_SOURCE_CONTINUE would repeat it forever.
                return G_SOURCE_REMOVE;
            },
            call, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }
};

namespace {

// Whether the session bus offers the file chooser. No bus address means no session to ask (and GLib
// would otherwise try to launch a bus of its own).
bool SessionOffersFileChooser(std::string& why) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    // Either an address or a socket file at $XDG_RUNTIME_DIR/bus is enough. The error_code
    // overload keeps an unreadable path from throwing; it counts as absent.
    if ((!address || !*address) &&
        !(runtime && *runtime && std::filesystem::exists(std::string(runtime) + "/bus", ignored))) {
        why = "no session bus";
        return false;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        why = error ? error->message : "no session bus";
        g_clear_error(&error);
        return false;
    }
    // Starting the portal if it is not running yet is what a pick would do anyway.
    GDBusProxy* proxy = g_dbus_proxy_new_sync(
        bus, G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS, nullptr, "org.freedesktop.portal.Desktop",
        "/org/freedesktop/portal/desktop", "org.freedesktop.portal.FileChooser", nullptr, &error);
    // A proxy can be created even when nobody owns the bus name, so the proxy alone proves
    // nothing. Only a loaded "version" property shows that the interface is there.
    GVariant* version = proxy ? g_dbus_proxy_get_cached_property(proxy, "version") : nullptr;
    if (!version) why = error ? error->message : "the session has no file chooser portal";
    g_clear_error(&error);
    if (version) g_variant_unref(version);
    if (proxy) g_object_unref(proxy);
    g_object_unref(bus);
    // Just a null test: the reference itself was given up above.
    return version != nullptr;
}

// Travels through the C callback as its user data and holds the worker, so the context outlives
// the call.
struct OpenCall {
    std::shared_ptr<PortalGalleryPicker::Worker> worker;
    std::function<void(PickResult)> report;  // posts to the main thread
};

PickResult ResultOf(XdpPortal* portal, GAsyncResult* result) {
    GError* error = nullptr;
    GVariant* reply = xdp_portal_open_file_finish(portal, result, &error);
    if (!reply) {
        // A dialog dismissed by the player and one closed through its cancellable both arrive as
        // this error, so neither is reported as a failure.
        const bool cancelled = g_error_matches(error, g_io_error_quark(), G_IO_ERROR_CANCELLED);
        PickResult failed = cancelled ? PickResult::Cancelled()
                                      : PickResult::Failed(error ? error->message : "the portal failed");
        g_clear_error(&error);
        return failed;
    }
    const char** uris = nullptr;
    PickResult picked = PickResult::Cancelled();
    // This format allocates the array but borrows its strings from the reply. So only the array is
    // freed, and the strings must be used before the reply is released. An empty list leaves the
    // result at cancelled.
    if (g_variant_lookup(reply, "uris", "^a&s", &uris) && uris && uris[0]) {
        gchar* path = g_filename_from_uri(uris[0], nullptr, &error);
        picked =
            path ? PickResult::Chosen(path) : PickResult::Failed(std::string("not a local file: ") + uris[0]);
        g_free(path);
        g_clear_error(&error);
    }
    g_free(uris);
    g_variant_unref(reply);
    return picked;
}

}  // namespace

PortalGalleryPicker::PortalGalleryPicker() : worker(std::make_shared<Worker>()) {
    // The thread keeps the worker alive: a picker dropped at exit detaches it instead of waiting on a
    // bus that may be slow to answer.
    std::thread([worker = worker] {
        // GLib delivers asynchronous answers to the thread-default context of the calling thread.
        // Without this push they would go to the global context, which this thread does not run.
        g_main_context_push_thread_default(worker->context);
        try {
            std::string why;
            if (SessionOffersFileChooser(why)) {
                worker->portal = xdp_portal_new();
                // The portal is stored before the offer, so whoever reads Yes can count on it.
                worker->offer = worker->portal ? Offer::Yes : Offer::No;
                Log::Info("Pictures are chosen in the desktop's file dialog");
            } else {
                worker->offer = Offer::No;
                Log::Info("No file chooser portal ({}); pictures are dropped on the window", why);
            }
        } catch (const std::exception& failure) {
            worker->offer = Offer::No;
            Log::Error("The session could not be asked for a file dialog: {}", failure.what());
        }
        // Runs even without a portal: the destructor's quit task is then what ends the thread.
        g_main_loop_run(worker->loop);
        g_clear_object(&worker->portal);
        g_main_context_pop_thread_default(worker->context);
    }).detach();
}

PortalGalleryPicker::~PortalGalleryPicker() {
    // Answers these cancellations still bring find `alive` expired and are dropped.
    for (auto& [serial, cancellable] : cancellables) {
        g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
        g_object_unref(cancellable);
    }
    // Queued, not called directly: a quit before g_main_loop_run has started would be lost. The
    // raw pointer holds because the thread keeps the worker until the loop has ended.
    worker->Invoke([loop = worker->loop] { g_main_loop_quit(loop); });
}

bool PortalGalleryPicker::ShowsDialog() const {
    // Unknown counts as no dialog, so a pick started before the check is over waits for a drop or
    // a script, even if the portal is found later.
    return worker->offer == Offer::Yes;
}

void PortalGalleryPicker::Open(std::uint64_t serial, const Request& request) {
    if (!ShowsDialog()) return;  // a drop or a script answers
    GCancellable* cancellable = g_cancellable_new();
    // The map owns the first reference. The posted result, Close or the destructor releases it,
    // and the first two erase the entry so that it is released once.
    cancellables[serial] = cancellable;
    std::weak_ptr<int> owner = alive;
    // Called on the portal's thread, where it only posts; `this` is not used until the main thread
    // has seen that the owner lives.
    auto report = [this, owner, serial](PickResult result) {
        MainThreadQueue::Instance().Post([this, owner, serial, result = std::move(result)] {
            if (owner.expired()) return;
            if (auto found = cancellables.find(serial); found != cancellables.end()) {
                g_object_unref(found->second);
                cancellables.erase(found);
            }
            if (result.outcome == PickResult::Outcome::Failed)
                Log::Warning("The file dialog failed: {}", result.error);
            Finish(serial, result);
        });
    };
    // Taken before the task is queued, since Close could drop the map's reference before the
    // portal's thread gets to it.
    g_object_ref(cancellable);  // the portal thread's own
    worker->Invoke([worker = worker, title = request.title, mime = request.mimeType, cancellable,
                    report = std::move(report)] {
        // The parsed variant starts with a floating reference; sinking it makes it this task's
        // own, to be dropped after the call. In the rules 0 goes with a glob and 1 with a MIME
        // type.
        GVariant* filters = g_variant_ref_sink(
            g_variant_new_parsed("[(%s, [(uint32 0, '*.png'), (uint32 1, %s)]),"
                                 " ('Pictures', [(uint32 1, 'image/png'), (uint32 1, 'image/jpeg')])]",
                                 "PNG images", mime.empty() ? "image/png" : mime.c_str()));
        auto* call = new OpenCall{worker, report};
        xdp_portal_open_file(
            worker->portal, nullptr, title.c_str(), filters, nullptr, nullptr, XDP_OPEN_FILE_FLAG_NONE,
            cancellable,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                // Takes ownership back from the C callback, so the call is deleted on the
                // exception path too.
                std::unique_ptr<OpenCall> call(static_cast<OpenCall*>(data));
                try {
                    call->report(ResultOf(reinterpret_cast<XdpPortal*>(source), result));
                } catch (const std::exception& failure) {
                    Log::Error("The file dialog's answer was lost: {}", failure.what());
                }
            },
            call);
        g_variant_unref(filters);
        g_object_unref(cancellable);
    });
}

void PortalGalleryPicker::Close(std::uint64_t serial) {
    const auto found = cancellables.find(serial);
    // No entry means that no dialog was opened for this pick or that its result has already come
    // in.
    if (found == cancellables.end()) return;
    // The cancelled call still reports later. If pick 3 was closed and pick 4 is waiting, the
    // report for 3 finds no entry here and Finish drops it because 3 is not 4.
    g_cancellable_cancel(static_cast<GCancellable*>(found->second));  // safe from any thread
    g_object_unref(found->second);
    cancellables.erase(found);
}

}  // namespace Platform
