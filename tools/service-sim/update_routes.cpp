/*
 * Serves the update manifest for paths with three segments, where only the third one is taken as
 * the caller's current version.
 */
#include "update_routes.h"

#include "http_answers.h"

namespace movra::sim {

void add_update_routes(httplib::Server& server, ServiceState& state) {
  server.Get(R"(/downloader/updates/v2/([^/]+)/([^/]+)/([^/]+))",
             [&state](const httplib::Request& request, httplib::Response& response) {
               const auto manifest = state.update.for_version(request.matches[3].str());
               if (!manifest) {
                 // A 204 with no body means there is nothing to offer, including when the caller
                 // already has the offered version.
                 response.status = 204;
                 return;
               }
               send_json(response, 200, *manifest);
             });
}

} // namespace movra::sim
