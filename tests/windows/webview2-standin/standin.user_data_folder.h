#pragma once

#include <windows.h>

#include <string>

namespace standin {

// The program's user data folder as the runtime's browser holds it. The browser processes of a
// program that has just ended go on for a while, and until they have, a new environment on the
// folder fails. The stand-in notes each program's end in the folder; the busy time, in seconds,
// is the new program's fault switch.
class UserDataFolder {
public:
  explicit UserDataFolder(std::wstring path);

  // Whether a program that ended less than `busy_seconds` ago still holds the folder.
  bool busy(unsigned busy_seconds) const;
  // Notes that this program ends now.
  void program_ended() const;

private:
  std::wstring marker() const { return path_ + L"\\standin-program-ended"; }

  std::wstring path_;
};

} // namespace standin
