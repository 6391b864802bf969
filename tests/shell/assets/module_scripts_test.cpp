#include "module_scripts.h"

#include <gtest/gtest.h>

namespace shell::embed {
namespace {

struct Case {
  std::string_view html;
  std::vector<std::string> keys;
};

TEST(ModuleScripts, FindsSameOriginModuleScriptsOnly) {
  const Case cases[] = {
      {R"(<script type="module" crossorigin src="/assets/index-AbCd1234.js"></script>)",
       {"/assets/index-AbCd1234.js"}},
      {R"(<SCRIPT SRC='./assets/a.js' TYPE=Module></SCRIPT>)", {"/assets/a.js"}},
      {R"(<script src="assets/a.js?v=3#x" type=" module "></script>)", {"/assets/a.js"}},
      {R"(<script src="/a.js"></script><script type="text/javascript" src="/b.js"></script>)", {}},
      {R"(<script type="module">import "/a.js";</script>)", {}},
      {R"(<script type="module" src="https://cdn.example/a.js"></script>)", {}},
      {R"(<script type="module" src="//cdn.example/a.js"></script>)", {}},
      {R"(<!-- <script type="module" src="/old.js"></script> -->)", {}},
      {R"(<script>const s = '<script type="module" src="/x.js">';</script>)", {}},
      {R"(<scripts type="module" src="/a.js">)", {}},
      {R"(<script type="module" src="/a.js"></script><script type="module" src="/b.js"></script>
          <script type="module" src="/a.js"></script>)",
       {"/a.js", "/b.js"}},
      {R"(<script type="module" src="/a.js")", {"/a.js"}},
      {R"(<script type="module" src=")", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(module_script_keys(c.html), c.keys) << c.html;
  }
}

} // namespace
} // namespace shell::embed
