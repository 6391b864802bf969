#include "shell/platform/gtk/gtk.rendering_policy.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

struct Machine {
  const char* what;
  std::vector<std::string> dri_entries;
  const char* always_software;
  bool gpu;
};

class RenderingPolicy : public testing::TestWithParam<Machine> {};

TEST_P(RenderingPolicy, UsesTheGpuOnlyWithARenderNodeAndNoSoftwareSwitch) {
  const Machine& machine = GetParam();
  testing_support::TempDir dri;
  for (const auto& name : machine.dri_entries)
    std::ofstream(dri.path() / name).put('\0');
  EXPECT_EQ(shell::gtk::gpu_rendering_available(dri.path(), machine.always_software), machine.gpu)
      << machine.what;
}

INSTANTIATE_TEST_SUITE_P(
    Machines, RenderingPolicy,
    testing::Values(Machine{"no DRM devices", {}, nullptr, false},
                    Machine{"a display card alone", {"card0"}, nullptr, false},
                    Machine{"a GPU", {"card0", "renderD128"}, nullptr, true},
                    Machine{"a GPU, switch off", {"renderD128"}, "0", true},
                    Machine{"a GPU, Mesa told to use software", {"renderD128"}, "1", false},
                    Machine{"a GPU, software switch spelled out", {"renderD128"}, "true", false}));

TEST(RenderingPolicyFolder, AMissingDriFolderMeansSoftware) {
  testing_support::TempDir parent;
  EXPECT_FALSE(shell::gtk::gpu_rendering_available(parent.path() / "dri", nullptr));
}

} // namespace
