#include "shell/platform/gtk/gtk.resource_stream.h"

#include <cstring>

namespace shell::gtk {

namespace {

struct ResourceInputStream {
  GInputStream parent;
  ResourceStream* body;
  bool ended;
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

gssize read_body(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                 GError** error) {
  ResourceInputStream* self = as_resource_stream(stream);
  if (self->ended || count == 0)
    return 0;
  const gulong watch = cancellable ? g_cancellable_connect(cancellable, G_CALLBACK(abandon_body),
                                                           self->body, nullptr)
                                   : 0;
  ResourceStream::Part part = self->body->read(count);
  if (watch)
    g_cancellable_disconnect(cancellable, watch);
  if (part.failed) {
    self->ended = true;
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "the body could not be read");
    return -1;
  }
  self->ended = part.end;
  std::memcpy(buffer, part.bytes.data(), part.bytes.size());
  return static_cast<gssize>(part.bytes.size());
}

void finalize(GObject* object) {
  const std::unique_ptr<ResourceStream> body(as_resource_stream(object)->body);
  G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void class_init(gpointer klass, gpointer) {
  G_OBJECT_CLASS(klass)->finalize = finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = read_body;
}

GType resource_input_stream_type() {
  static const GType type = g_type_register_static_simple(
      G_TYPE_INPUT_STREAM, "MovraResourceInputStream", sizeof(ResourceInputStreamClass), class_init,
      sizeof(ResourceInputStream), nullptr, GTypeFlags(0));
  return type;
}

} // namespace

GInputStream* resource_input_stream(std::unique_ptr<ResourceStream> body) {
  auto* stream = as_resource_stream(g_object_new(resource_input_stream_type(), nullptr));
  stream->body = body.release();
  stream->ended = false;
  return G_INPUT_STREAM(stream);
}

} // namespace shell::gtk
