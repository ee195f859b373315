// The data tool's fields in bytes 87 to 255 change nothing the program shows or prints:
// the same table with those bytes holding extensions and with them zeroed gives the same
// F1 pages, cell for cell, and the same F2 bytes; so do bytes another program left there.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "solventdb/record_extension.h"
#include "solventdb/record_layout.h"
#include "tests/e2e/solvent_run.h"

namespace e2e {
namespace {

const std::string morePrompt = "Press <any key> to continue, Q to quit";
const std::string lastPrompt = "Press <any key> to continue";
const std::string printerPrompt = "Hit any key when printer is at top of form. <ESC> to return";

// The sample solvents, each with an extension of its own.
std::string extendedTable() {
  std::vector<solventdb::SolventRecord> records = sampleSolvents();
  std::string bytes(records.size() * solventdb::recordSize, '\0');
  for (size_t n = 0; n < records.size(); ++n) {
    auto* record = reinterpret_cast<unsigned char*>(bytes.data()) + n * solventdb::recordSize;
    solventdb::encodeRecord(records[n], record);
    solventdb::RecordExtension extension;
    extension.cas = 67641 + 10 * n;
    extension.flashPoint = 250.0f + static_cast<float>(n);
    extension.hansenD = 15.5f;
    extension.hazardsRecorded = true;
    extension.hazards.set(n % solventdb::hazardStatements.size());
    extension.chem21Safety = static_cast<uint8_t>(1 + n % 10);
    extension.chem21Class = static_cast<uint8_t>(1 + n % 4);
    solventdb::encodeExtension(extension, record);
  }
  return bytes;
}

std::string zeroedSpareBytes(std::string bytes) {
  for (size_t at = 0; at < bytes.size(); at += solventdb::recordSize) {
    std::fill(bytes.begin() + static_cast<long>(at) + solventdb::usedBytes,
              bytes.begin() + static_cast<long>(at) + solventdb::recordSize, '\0');
  }
  return bytes;
}

// The same records with every spare byte what another program might leave there: no
// extension, and not blank.
std::string arbitrarySpareBytes(std::string bytes) {
  uint32_t state = 12345;
  for (size_t at = 0; at < bytes.size(); at += solventdb::recordSize) {
    for (size_t k = solventdb::usedBytes; k < solventdb::recordSize; ++k) {
      state = state * 1103515245u + 12345u;
      bytes[at + k] = static_cast<char>(state >> 24);
    }
  }
  return bytes;
}

// Every cell with its colours and attributes.
std::string cellsOf(const PtyTerminal& terminal) {
  std::string cells;
  for (int row = 1; row <= terminalRows; ++row) {
    for (int column = 1; column <= terminalColumns; ++column) {
      ScreenCell cell = cellAt(terminal, row, column);
      cells += std::to_string(cell.glyph) + "/" + std::to_string(cell.fg) + "/" + std::to_string(cell.bg) + "/" +
               std::to_string(cell.blink) + std::to_string(cell.bold) + std::to_string(cell.reverse) + " ";
    }
    cells += "\n";
  }
  return cells;
}

struct Seen {
  std::vector<std::string> pages;  // every F1 page's cells, as the terminal shows them
  std::string printed;             // what F2 sent to LPT1
};

// Lists every page with F1, then prints everything with F2, then ends.
Seen listAndPrint(const std::string& table) {
  Seen seen;
  SolventRun run;
  writeFile(run.file("SOLVENT.DAT"), table);
  writeFile(run.file("PRTPARM.DAT"), "27,64\r\n");
  writeFile(run.file("LPT1"), "");
  run.start();
  PtyTerminal& terminal = run.terminal;
  EXPECT_TRUE(waitForEmptyForm(terminal));
  // 28 solvents: three pages of nine that end in the page prompt on row 24, and a page
  // of one whose prompt follows it on row 8.
  const std::vector<solventdb::SolventRecord> solvents = sampleSolvents();
  pressFunctionKey(terminal, 1);
  for (size_t page = 0; page * 9 < solvents.size(); ++page) {
    const bool last = (page + 1) * 9 >= solvents.size();
    const int promptRow = last ? 6 + 2 * static_cast<int>(solvents.size() - page * 9) : 24;
    bool drawn = waitUntil(terminal, [&] {
      return textAt(terminal, 6, 1, 35) == solvents[page * 9].name &&
             rowText(terminal, promptRow).rfind(last ? lastPrompt : morePrompt, 0) == 0;
    });
    EXPECT_TRUE(drawn) << "page " << page + 1 << "\n" << screenDump(terminal);
    if (!drawn) break;
    EXPECT_TRUE(waitForQuiet(terminal, std::chrono::milliseconds(200)));
    seen.pages.push_back(cellsOf(terminal));
    typeText(terminal, " ");
  }
  EXPECT_TRUE(waitForEmptyForm(terminal)) << screenDump(terminal);
  pressFunctionKey(terminal, 2);
  EXPECT_TRUE(waitUntil(terminal, [&] { return rowText(terminal, 1).rfind(printerPrompt, 0) == 0; }))
      << screenDump(terminal);
  typeText(terminal, " ");
  EXPECT_TRUE(waitForEmptyForm(terminal)) << screenDump(terminal);
  pressKey(terminal, VTERM_KEY_ESCAPE);
  EXPECT_TRUE(waitForExit(terminal));
  EXPECT_EQ(exitCode(terminal), 0);
  seen.printed = readFile(run.file("LPT1"));
  return seen;
}

TEST(RecordExtension, ChangesNeitherTheListingNorThePrintedReport) {
  const std::string extended = extendedTable();
  ASSERT_TRUE(solventdb::decodeExtension(reinterpret_cast<const unsigned char*>(extended.data())));
  Seen withExtension = listAndPrint(extended);
  Seen zeroed = listAndPrint(zeroedSpareBytes(extended));
  ASSERT_EQ(withExtension.pages.size(), 4u);  // 28 solvents, nine to a page
  EXPECT_EQ(withExtension.pages, zeroed.pages);
  EXPECT_GT(withExtension.printed.size(), 28u * 132);
  EXPECT_EQ(withExtension.printed, zeroed.printed);
  Seen arbitrary = listAndPrint(arbitrarySpareBytes(extended));
  EXPECT_EQ(arbitrary.pages, zeroed.pages);
  EXPECT_EQ(arbitrary.printed, zeroed.printed);
}

}  // namespace
}  // namespace e2e
