#pragma once

namespace shell {
class EmbeddedAssets;
}

// The page's files, compressed into the program at build time (generated from dist/).
const shell::EmbeddedAssets& movra_embedded_assets();
