/*
 * Wraps a ResourceStream in a GObject subclass of GInputStream, so WebKit can read a body while it
 * is still being produced. The type is registered once and overrides the synchronous read, the
 * asynchronous read and finalize. Each read hands one Part of the body to the caller and records
 * when the end or a failure has been reached; after that, reads return 0. An asynchronous read
 * first calls try_read and completes at once, and only when nothing is ready does it run the
 * blocking read on a worker thread, using the buffer and count saved on the stream. Finalizing
 * deletes the body the stream took ownership of.
 */
#include "shell/platform/gtk/gtk.resource_stream.h"

#include <cstring>
#include <optional>

namespace shell::gtk {

namespace {

// parent must be the first field, so that GObject casts between the two types work.
struct ResourceInputStream {
  GInputStream parent;
  ResourceStream* body;
  // Set once the end of the body or a failure has been handed over; every later read returns 0.
  bool ended;
  // The read that waits on a worker thread; GIO lets a stream have one at a time.
  void* waiting_buffer;
  gsize waiting_count;
};

struct ResourceInputStreamClass {
  GInputStreamClass parent_class;
};

GType resource_input_stream_type();

ResourceInputStream* as_resource_stream(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, resource_input_stream_type(), ResourceInputStream);
}

void abandon_body(GCancellable*, gpointer body) {
  static_cast<ResourceStream*>(body)->abandon();
}

// Hands one part of the body to GIO: its bytes, the end, or a failure.
gssize hand_over(ResourceInputStream* self, ResourceStream::Part part, void* buffer,
                 GError** error) {
  if (part.failed) {
    // Marking a failure as the end makes the reads that follow report 0 instead of reading the
    // body again.
    self->ended = true;
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "the body could not be read");
    return -1;
  }
  // An end part may still carry bytes; they are returned now, and the next read gives 0.
  self->ended = part.end;
  std::memcpy(buffer, part.bytes.data(), part.bytes.size());
  return static_cast<gssize>(part.bytes.size());
}

gssize read_body(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                 GError** error) {
  ResourceInputStream* self = as_resource_stream(stream);
  // A zero-byte request returns 0 without touching the body.
  if (self->ended || count == 0)
    return 0;
  // While read blocks, a cancel calls abandon on the body; if the cancellable is already
  // cancelled, GIO calls abandon at once. The handler is removed right after the read, so it never
  // fires during a later read.
  const gulong watch = cancellable ? g_cancellable_connect(cancellable, G_CALLBACK(abandon_body),
                                                           self->body, nullptr)
                                   : 0;
  ResourceStream::Part part = self->body->read(count);
  if (watch)
    g_cancellable_disconnect(cancellable, watch);
  return hand_over(self, std::move(part), buffer, error);
}

// Set by class_init; finalize uses it to chain up.
GInputStreamClass* parent_class = nullptr;

void read_in_thread(GTask* task, gpointer stream, gpointer, GCancellable* cancellable) {
  ResourceInputStream* self = as_resource_stream(stream);
  GError* error = nullptr;
  // Uses the buffer and count saved by read_body_async, because the thread function receives only
  // the stream.
  const gssize count = read_body(G_INPUT_STREAM(stream), self->waiting_buffer, self->waiting_count,
                                 cancellable, &error);
  if (count < 0)
    g_task_return_error(task, error);
  else
    g_task_return_int(task, count);
}

// WebKit reads in small pieces; a piece that is already there is handed over at once, and only a
// read that has to wait for the body takes a worker thread.
void read_body_async(GInputStream* stream, void* buffer, gsize count, int priority,
                     GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
  ResourceInputStream* self = as_resource_stream(stream);
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_task_set_priority(task, priority);
  std::optional<ResourceStream::Part> ready;
  if (self->ended || count == 0)
    ready.emplace();
  else
    ready = self->body->try_read(count);
  if (ready) {
    GError* error = nullptr;
    const gssize read = hand_over(self, std::move(*ready), buffer, &error);
    if (read < 0)
      g_task_return_error(task, error);
    else
      g_task_return_int(task, read);
  } else {
    self->waiting_buffer = buffer;
    self->waiting_count = count;
    // The thread run takes its own reference to the task, so the unref below drops only this
    // function's reference.
    g_task_run_in_thread(task, read_in_thread);
  }
  g_object_unref(task);
}

gssize read_body_finish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

void finalize(GObject* object) {
  // The unique_ptr deletes the body when the function ends, after the parent class has finalized
  // the object.
  const std::unique_ptr<ResourceStream> body(as_resource_stream(object)->body);
  G_OBJECT_CLASS(parent_class)->finalize(object);
}

void class_init(gpointer klass, gpointer) {
  parent_class = G_INPUT_STREAM_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = read_body;
  G_INPUT_STREAM_CLASS(klass)->read_async = read_body_async;
  G_INPUT_STREAM_CLASS(klass)->read_finish = read_body_finish;
}

GType resource_input_stream_type() {
  // The static local is initialised once, so the type is registered on the first call only.
  static const GType type = g_type_register_static_simple(
      G_TYPE_INPUT_STREAM, "MovraResourceInputStream", sizeof(ResourceInputStreamClass), class_init,
      sizeof(ResourceInputStream), nullptr, GTypeFlags(0));
  return type;
}

} // namespace

GInputStream* resource_input_stream(std::unique_ptr<ResourceStream> body) {
  // g_object_new zero-fills the instance; body and ended are set here before any read.
  auto* stream = as_resource_stream(g_object_new(resource_input_stream_type(), nullptr));
  stream->body = body.release();
  stream->ended = false;
  return G_INPUT_STREAM(stream);
}

} // namespace shell::gtk
