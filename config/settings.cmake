# Build-time settings. Release builds pass real values at configure time (-DMOVRA_...=...);
# the demo passes the local service simulator's origin.
set(MOVRA_SERVICE_ORIGIN "https://www.movra.de" CACHE STRING
    "Web origin of the TV-recording service (scheme://host[:port], no trailing slash)")
set(MOVRA_SERVICE_API_KEY "MovraDownloaderClientKey" CACHE STRING
    "Client key sent to the service as X-Api-Key (24 ASCII letters and digits)")
set(MOVRA_UPDATE_HOST "https://updates.movra.de" CACHE STRING
    "Origin of the update endpoint")
set(MOVRA_UPDATE_PUBKEY
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNzM2RjUyRUNDRDAzOTVCQwpSV1M4bFFQTjdGSnZjdzN3WWo4ZEltZGgrYlAvVVFIWTVabmJNV2Z4Q29kaDU1QnY0VnFISk85OAo="
    CACHE STRING "Update signature public key: base64 of the two-line minisign public key text")
option(MOVRA_DEV_PAGE
       "Development build: the window loads the page from the development server (build.devUrl)"
       OFF)

if(NOT MOVRA_SERVICE_API_KEY MATCHES "^[A-Za-z0-9]+$")
  message(FATAL_ERROR "MOVRA_SERVICE_API_KEY must consist of ASCII letters and digits")
endif()
string(LENGTH "${MOVRA_SERVICE_API_KEY}" _movra_key_length)
if(NOT _movra_key_length EQUAL 24)
  message(FATAL_ERROR "MOVRA_SERVICE_API_KEY must be 24 characters long")
endif()
if(NOT MOVRA_SERVICE_ORIGIN MATCHES "^https?://[^/?#]+$")
  message(FATAL_ERROR "MOVRA_SERVICE_ORIGIN must be scheme://host[:port] without a path")
endif()
if(NOT MOVRA_UPDATE_HOST MATCHES "^https?://[^/?#]+$")
  message(FATAL_ERROR "MOVRA_UPDATE_HOST must be scheme://host[:port] without a path")
endif()
