#include "shell/plugins/dialog/button_set.h"
#include "shell/plugins/dialog/dialog_plugin.h"
#include "test_app.h"

#include <gtest/gtest.h>

namespace {

using shell::Json;
using testing_support::TestApp;

struct ButtonCase {
  Json buttons;
  std::vector<std::string> shown;   // left to right
  std::vector<std::string> answers; // for each shown button
  std::string closed;               // answer when closed without a button
};

TEST(ButtonSetTest, KnownSetsShowTheirButtonsAndAnswerTheirLabels) {
  const ButtonCase cases[] = {
      {nullptr, {"OK"}, {"Ok"}, "Ok"},
      {"Ok", {"OK"}, {"Ok"}, "Ok"},
      {"OkCancel", {"Cancel", "OK"}, {"Cancel", "Ok"}, "Cancel"},
      {"YesNo", {"No", "Yes"}, {"No", "Yes"}, "No"},
      {"YesNoCancel", {"Cancel", "No", "Yes"}, {"Cancel", "No", "Yes"}, "Cancel"},
      {{{"OkCustom", "Verstanden"}}, {"Verstanden"}, {"Verstanden"}, "Verstanden"},
      {{{"OkCustom", {"Verstanden"}}}, {"Verstanden"}, {"Verstanden"}, "Verstanden"},
      {{{"OkCancelCustom", {"Ja", "Nein"}}}, {"Nein", "Ja"}, {"Nein", "Ja"}, "Nein"},
      {{{"YesNoCancelCustom", {"Ja", "Nein", "Später"}}},
       {"Später", "Nein", "Ja"},
       {"Später", "Nein", "Ja"},
       "Später"},
  };
  for (const auto& c : cases) {
    const auto set = shell::dialog::parse_button_set(c.buttons);
    ASSERT_TRUE(set.has_value()) << c.buttons;
    std::vector<std::string> shown;
    for (const auto& button : set->buttons)
      shown.push_back(button.shown);
    EXPECT_EQ(shown, c.shown) << c.buttons;
    // The affirmative button, shown last, is the one Return presses.
    EXPECT_EQ(set->default_button, set->buttons.size() - 1) << c.buttons;
    for (std::size_t i = 0; i < c.answers.size(); ++i)
      EXPECT_EQ(shell::dialog::answer_for(*set, i), c.answers[i]) << c.buttons;
    EXPECT_EQ(shell::dialog::answer_for(*set, std::nullopt), c.closed) << c.buttons;
  }
}

TEST(ButtonSetTest, UnknownOrMalformedSetsAreRefused) {
  for (const Json& bad :
       {Json("OkNo"), Json("ok"), Json(1), Json::array({"Ok"}), Json{{"OkCancelCustom", {"Ja"}}},
        Json{{"OkCancelCustom", {"Ja", 2}}}, Json{{"OkCustom", {"A", "B"}}},
        Json{{"Custom", {"A"}}}, Json{{"OkCustom", "A"}, {"YesNo", true}}})
    EXPECT_FALSE(shell::dialog::parse_button_set(bad).has_value()) << bad;
}

class DialogPluginTest : public ::testing::Test {
protected:
  TestApp app{shell::Builder()};
  shell::DialogPlugin dialog;
};

TEST_F(DialogPluginTest, MessageShowsTheDialogAndAnswersThePressedLabel) {
  auto& desktop = app.desktop();
  const Json args = {{"message", "Jetzt neu starten?"},
                     {"title", "Updates wurden heruntergeladen"},
                     {"kind", "warning"},
                     {"buttons", {{"OkCancelCustom", {"Ja", "Nein"}}}}};
  desktop.press_button = 1;
  EXPECT_EQ(app.run_plugin(dialog, "message", args)->value, "Ja");
  desktop.press_button = std::nullopt;
  EXPECT_EQ(app.run_plugin(dialog, "message", args)->value, "Nein");

  ASSERT_EQ(desktop.messages.size(), 2u);
  const auto& shown = desktop.messages.front();
  EXPECT_EQ(shown.window_label, "main");
  EXPECT_EQ(shown.title, "Updates wurden heruntergeladen");
  EXPECT_EQ(shown.message, "Jetzt neu starten?");
  EXPECT_EQ(shown.kind, shell::MessageKind::warning);
  EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Nein", "Ja"}));
  EXPECT_EQ(shown.default_button, 1u);
}

TEST_F(DialogPluginTest, MessageRefusesBadArguments) {
  for (const Json& args : {Json{{"title", "no message"}}, Json{{"message", 5}},
                           Json{{"message", "m"}, {"kind", "question"}},
                           Json{{"message", "m"}, {"buttons", "Maybe"}}}) {
    const auto answer = app.run_plugin(dialog, "message", args);
    EXPECT_FALSE(answer->ok) << args;
  }
  EXPECT_TRUE(app.desktop().messages.empty());
}

TEST_F(DialogPluginTest, OpenPassesTheOptionsAndAnswersPathListOrNull) {
  auto& desktop = app.desktop();
  const Json folder_options = {{"options",
                                {{"title", "Download-Ordner wählen"},
                                 {"defaultPath", "/home/anna/Downloads"},
                                 {"directory", true},
                                 {"canCreateDirectories", true}}}};
  desktop.choose = {"/home/anna/Filme"};
  EXPECT_EQ(app.run_plugin(dialog, "open", folder_options)->value, "/home/anna/Filme");
  const auto& shown = desktop.file_dialogs.back();
  EXPECT_EQ(shown.mode, shell::FileDialogMode::open_folder);
  EXPECT_EQ(shown.title, "Download-Ordner wählen");
  EXPECT_EQ(shown.default_path, "/home/anna/Downloads");
  EXPECT_TRUE(shown.can_create_directories);
  EXPECT_FALSE(shown.multiple);

  desktop.choose = {"/a.mp4", "/b.mp4"};
  const Json many = {
      {"options",
       {{"multiple", true}, {"filters", {{{"name", "Videos"}, {"extensions", {"mp4", "mkv"}}}}}}}};
  EXPECT_EQ(app.run_plugin(dialog, "open", many)->value, Json({"/a.mp4", "/b.mp4"}));
  EXPECT_EQ(desktop.file_dialogs.back().mode, shell::FileDialogMode::open_file);
  ASSERT_EQ(desktop.file_dialogs.back().filters.size(), 1u);
  EXPECT_EQ(desktop.file_dialogs.back().filters[0].extensions,
            (std::vector<std::string>{"mp4", "mkv"}));

  desktop.choose = {};
  EXPECT_EQ(app.run_plugin(dialog, "open", folder_options)->value, nullptr);
  EXPECT_EQ(app.run_plugin(dialog, "open", many)->value, nullptr);
}

TEST_F(DialogPluginTest, SaveAnswersOnePathOrNull) {
  auto& desktop = app.desktop();
  desktop.choose = {"/home/anna/liste.txt"};
  EXPECT_EQ(app.run_plugin(dialog, "save", {{"options", {{"multiple", true}}}})->value,
            "/home/anna/liste.txt");
  EXPECT_EQ(desktop.file_dialogs.back().mode, shell::FileDialogMode::save);
  desktop.choose = {};
  EXPECT_EQ(app.run_plugin(dialog, "save")->value, nullptr);
}

TEST_F(DialogPluginTest, FileDialogOptionsOfTheWrongTypeAreRefused) {
  for (const Json& options : {Json("x"), Json{{"directory", "yes"}}, Json{{"title", 1}},
                              Json{{"filters", {{{"name", "V"}}}}},
                              Json{{"filters", {{{"name", "V"}, {"extensions", {1}}}}}}})
    EXPECT_FALSE(app.run_plugin(dialog, "open", {{"options", options}})->ok) << options;
  EXPECT_TRUE(app.desktop().file_dialogs.empty());
}

TEST_F(DialogPluginTest, ConfirmAndAskAreNotOffered) {
  EXPECT_FALSE(app.run_plugin(dialog, "confirm", {{"message", "m"}}).has_value());
  EXPECT_FALSE(app.run_plugin(dialog, "ask", {{"message", "m"}}).has_value());
}

} // namespace
