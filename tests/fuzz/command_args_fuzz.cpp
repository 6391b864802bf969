// Drives the program's command dispatcher and its argument readers with page calls built from the
// input: the first line is the command name, the rest the JSON argument object.

#include "lib/command_args.h"
#include "lib/command_dispatcher.h"

#include "download/download_state.h"
#include "test_app.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

using shell::Json;
using testing_support::TestApp;

// Commands that start network transfers or delete files are left to the direct reader checks
// below; they read their arguments with the same readers.
bool touches_the_outside(std::string_view command) {
  return command == "start_download" || command == "cancel_download";
}

TestApp& app() {
  static TestApp* const instance = [] {
    shell::Builder builder;
    builder.manage(std::make_shared<movra::download::DownloadState>())
        .invoke_handler(movra::command_dispatcher);
    return new TestApp(std::move(builder)); // lives until exit: runtime threads use it
  }();
  return *instance;
}

struct Recorded {
  int answers = 0;
  bool ok = false;
  Json value;
};

shell::Invoke invoke_with(const Json& args, std::shared_ptr<Recorded> recorded) {
  return shell::Invoke{"fuzz_command",
                       args,
                       shell::Responder([recorded](bool ok, const Json& value) {
                         ++recorded->answers;
                         recorded->ok = ok;
                         recorded->value = value;
                       }),
                       app().handle(),
                       {"main", true},
                       {},
                       {}};
}

// A reader either returns a value and leaves the call unanswered, or rejects it exactly once.
template <class Read> void check_reader(const Json& args, Read read) {
  auto recorded = std::make_shared<Recorded>();
  const shell::Invoke invoke = invoke_with(args, recorded);
  const auto value = read(invoke);
  if (value.has_value() ? recorded->answers != 0
                        : recorded->answers != 1 || recorded->ok || !recorded->value.is_string())
    std::abort();
}

void check_readers(const Json& args, const std::string& extra_key) {
  for (const std::string& key :
       {std::string("id"), std::string("url"), std::string("path"), extra_key}) {
    check_reader(args, [&](const shell::Invoke& invoke) {
      const auto id = movra::read_id(invoke, key);
      const auto found = args.find(key);
      if (id.has_value() != (found != args.end() && found->is_number_unsigned()))
        std::abort();
      return id;
    });
    check_reader(args, [&](const shell::Invoke& invoke) {
      const auto text = movra::read_string(invoke, key);
      const auto found = args.find(key);
      if (text.has_value() != (found != args.end() && found->is_string()))
        std::abort();
      return text;
    });
  }
}

// An empty home of this process's own, removed again at exit.
class EmptyHome {
public:
  EmptyHome()
      : folder_(std::filesystem::temp_directory_path() /
                ("movra-fuzz-home-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  ~EmptyHome() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  EmptyHome(const EmptyHome&) = delete;
  EmptyHome& operator=(const EmptyHome&) = delete;

  const char* path() const { return folder_.c_str(); }

private:
  std::filesystem::path folder_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // read_legacy_data looks for the previous version's files from these; point them at nothing.
  static const EmptyHome home;
  ::unsetenv("APPDATA");
  ::unsetenv("LOCALAPPDATA");
  ::setenv("HOME", home.path(), 1);
  ::setenv("XDG_CONFIG_HOME", home.path(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto newline = input.find('\n');
  if (newline == std::string_view::npos)
    return -1;
  const std::string command(input.substr(0, newline));
  const Json args = Json::parse(input.substr(newline + 1), nullptr, false);
  if (!args.is_object())
    return -1; // the page's bridge only ever sends an object

  check_readers(args, command);
  if (touches_the_outside(command))
    return 0;
  const auto answer = app().call(command, args);
  if (!answer)
    std::abort(); // every call is answered
  return 0;
}
