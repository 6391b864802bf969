#pragma once

#include <string_view>

namespace movra::sim {

// The one account the simulator knows; the demo prints it so that people can sign in.
inline constexpr std::string_view kDemoEmail = "demo@movra.de";
inline constexpr std::string_view kDemoPassword = "movra-demo";
inline constexpr std::string_view kDemoFirstName = "Lena";
inline constexpr std::string_view kDemoLastName = "Brückner";

// E-mail addresses are compared without regard to case, as the service does; passwords exactly.
bool is_demo_account(std::string_view email, std::string_view password);

} // namespace movra::sim
