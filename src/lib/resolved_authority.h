#pragma once

#include <string_view>

// The page's permission set as resolved at build time (generated from config/capability.json).
std::string_view movra_resolved_authority();
