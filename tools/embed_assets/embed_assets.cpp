#include "asset_references.h"
#include "brotli_compress.h"
#include "dist_files.h"
#include "module_scripts.h"
#include "script_hash.h"
#include "slot_table.h"
#include "table_source.h"

#include <sodium.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

using shell::embed::DistFile;

const DistFile* find_file(const std::vector<DistFile>& files, std::string_view key) {
  const auto found =
      std::lower_bound(files.begin(), files.end(), key,
                       [](const DistFile& f, std::string_view k) { return f.key < k; });
  return found != files.end() && found->key == key ? &*found : nullptr;
}

// A module script that the page names but the build did not produce would leave the app blank
// behind its CSP, so it fails the build instead.
std::vector<std::string> start_page_script_hashes(const std::vector<DistFile>& files) {
  const DistFile* page = find_file(files, "/index.html");
  if (page == nullptr) {
    return {};
  }
  std::vector<std::string> hashes;
  for (const std::string& key : shell::embed::module_script_keys(
           {reinterpret_cast<const char*>(page->bytes.data()), page->bytes.size()})) {
    const DistFile* script = find_file(files, key);
    if (script == nullptr) {
      throw std::runtime_error("/index.html loads " + key + ", which is not in the dist folder");
    }
    hashes.push_back(shell::embed::csp_script_hash(script->bytes));
  }
  return hashes;
}

shell::embed::TableSource build_table(const std::filesystem::path& dist, std::string symbol) {
  const std::vector<DistFile> files = shell::embed::read_dist_files(dist);
  // A font or picture missing from the table would be answered with the start page, and the
  // page would only look wrong; the build stops instead.
  shell::embed::check_references(files);
  shell::embed::TableSource table{std::move(symbol), {}, {}, start_page_script_hashes(files)};
  std::vector<std::string> keys;
  for (const DistFile& file : files) {
    keys.push_back(file.key);
    table.files.push_back({file.key, shell::embed::brotli_compress(file.bytes)});
  }
  table.slots = shell::embed::build_slot_table(keys);
  return table;
}

// The source is generated in memory and renamed into place, so a failed run never leaves a
// truncated file that the build would then treat as up to date.
void write_output(const std::filesystem::path& output, const shell::embed::TableSource& table) {
  std::ostringstream source;
  shell::embed::write_table_source(source, table);
  std::filesystem::path partial = output;
  partial += ".partial";
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  out << source.view();
  out.close();
  if (!out) {
    std::filesystem::remove(partial);
    throw std::runtime_error("cannot write " + partial.string());
  }
  std::filesystem::rename(partial, output);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: embed_assets <dist_dir> <output.cpp> <symbol_name>\n";
    return 2;
  }
  try {
    if (sodium_init() < 0) {
      throw std::runtime_error("libsodium failed to initialise");
    }
    write_output(argv[2], build_table(argv[1], argv[3]));
  } catch (const std::exception& error) {
    std::cerr << "embed_assets: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
