/*
 * Serves recording downloads at the paths that recording_path builds. The route handler checks
 * that the broadcast, the quality and the file name all match the catalog. serve_recording then
 * plans the answer from the Range header and the current file faults, sets its headers, and hands
 * a RecordingBody to httplib's content provider. The provider captures the body by value, so the
 * body lasts as long as the stream.
 */
#include "recording_routes.h"

#include "file_answer.h"
#include "http_answers.h"
#include "recording.h"
#include "recording_body.h"
#include "recording_bytes.h"

#include <algorithm>

namespace movra::sim {

namespace {

using httplib::Request;
using httplib::Response;

constexpr const char* kVideo = "video/mp4";

bool has_file(const Broadcast& broadcast, std::string_view code) {
  return std::find(broadcast.files.begin(), broadcast.files.end(), code) != broadcast.files.end();
}

void set_body(Response& response, const FileAnswer& answer, const RecordingBody& body) {
  // A chunked answer has no length given up front, so the provider itself calls done once the body
  // has sent all its bytes.
  if (answer.chunked) {
    response.set_chunked_content_provider(kVideo,
                                          [body](std::size_t sent, httplib::DataSink& sink) {
                                            if (!body.finished(sent))
                                              return body.send_next(sent, sink);
                                            sink.done();
                                            return true;
                                          });
    return;
  }
  response.set_content_provider(answer.length, kVideo,
                                [body](std::size_t sent, std::size_t, httplib::DataSink& sink) {
                                  return body.send_next(sent, sink);
                                });
}

void serve_recording(ServiceState& state, const Request& request, Response& response,
                     const Broadcast& broadcast, const Quality& quality) {
  // httplib would cut every body to the request's Range by itself; the faults must be able to
  // answer otherwise, so the plan below decides alone.
  const_cast<Request&>(request).ranges.clear();
  // The faults are copied once per request, so a change made while the body streams does not alter
  // this answer.
  const FileFaults faults = state.faults.current().files;
  const std::uint64_t size = recording_size(broadcast, quality);
  const FileAnswer answer = plan_file_answer(request.get_header_value("Range"), size, faults);
  response.status = answer.status;
  response.set_header("Accept-Ranges", "bytes");
  if (!answer.content_range.empty())
    response.set_header("Content-Range", answer.content_range);
  // "fdl" asks for the file as a download rather than for viewing in a browser.
  if (request.has_param("fdl"))
    response.set_header("Content-Disposition",
                        "attachment; filename=\"" + recording_file_name(broadcast, quality) + "\"");
  // A 416 answer goes out with its headers and no body.
  if (answer.status == 416)
    return;
  const RecordingBody body(recording_seed(broadcast.id, quality.code), answer.first, answer.length,
                           faults, state.stopping);
  set_body(response, answer, body);
}

} // namespace

void add_recording_routes(httplib::Server& server, ServiceState& state) {
  // [a-z]+ admits any lowercase code. find_quality and has_file then limit it to the qualities
  // this broadcast lists.
  server.Get(R"(/recordings/(\d+)/([a-z]+)/([^/]+))",
             [&state](const Request& request, Response& response) {
               const auto id = path_id(request.matches[1]);
               const Broadcast* broadcast = id ? state.catalog.broadcast(*id) : nullptr;
               const Quality* quality = find_quality(request.matches[2].str());
               // The last path part must be the exact file name, so a wrong date or quality code
               // in the name gives the same 404 as an unknown id.
               if (!broadcast || !quality || !has_file(*broadcast, quality->code) ||
                   request.matches[3] != recording_file_name(*broadcast, *quality)) {
                 response.status = 404;
                 response.set_content("Datei nicht gefunden.", "text/plain; charset=utf-8");
                 return;
               }
               serve_recording(state, request, response, *broadcast, *quality);
             });
}

} // namespace movra::sim
