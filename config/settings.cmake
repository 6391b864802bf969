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
set(MOVRA_ROOT_CERTIFICATES_DIR "/usr/share/ca-certificates/mozilla" CACHE PATH
    "Folder of the root certificates (*.crt, PEM) built into the program: Debian's ca-certificates")
set(MOVRA_TEST_ROOT_CERT "" CACHE FILEPATH
    "Test builds only: a PEM root certificate trusted besides the built-in set (never for a release)")

include(${CMAKE_CURRENT_LIST_DIR}/check_settings.cmake)
