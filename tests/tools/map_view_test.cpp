// The maps of a diskette that compare and read draw: the text map under the report, checked
// cell by cell with and without colour, and the SVG picture, parsed as XML by python3 and its
// rectangles of each colour counted against the report.
#include <stdlib.h>

#include <set>

#include "tests/fat/fat_layouts.h"
#include "tests/fat/fat_tools.h"
#include "tests/support/faulty_drive.h"
#include "tests/tools/tool_fixture.h"

namespace kova::tool {
namespace {

constexpr const char* drive_path = "/dev/test-fd0";

// The cells of one row of a text map: each with the colour sequence in force where it stands.
struct Cell {
    std::string colour;
    char character;
};
std::vector<Cell> cells_of(const std::string& row) {
    std::vector<Cell> cells;
    std::string colour;
    for (std::size_t at = 0; at < row.size();) {
        if (row[at] == '\x1b') {
            const std::size_t end = row.find('m', at);
            colour = row.substr(at, end + 1 - at);
            at = end + 1;
            continue;
        }
        cells.push_back({colour, row[at++]});
    }
    return cells;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

class MapViewTest : public ToolTest {
  protected:
    void SetUp() override {
        if (std::optional<std::string> missing = test::missing_fat_tools()) {
            GTEST_SKIP() << *missing;
        }
        const Bytes& source = test::filled_image(test::standard_layout(4));
        write("disk.img", source);
        ASSERT_EQ(run({"pack", "-o", path("A._01"), path("disk.img")}).code, 0);
        // Three sectors of cylinder 5 head 1 differ, and cylinder 40 head 0 cannot be read.
        Bytes changed = source;
        drive_ = std::make_unique<FaultyDrive>(MediumGeometry{80, 2, 18}, source);
        for (uint16_t sector : {2, 7, 18}) {
            changed[drive_->sector_at(5, 1, sector) * std::size_t{512} + 100] ^= 0xFF;
        }
        drive_ = std::make_unique<FaultyDrive>(MediumGeometry{80, 2, 18}, changed);
        for (uint16_t sector = 1; sector <= 18; ++sector) {
            drive_->fail(drive_->sector_at(40, 0, sector));
        }
        drive_opener = drive_->opener_for(drive_path);
        unsetenv("NO_COLOR");
        setenv("TERM", "xterm-256color", 1);
    }

    // compare on an output whose standard output is a terminal of `columns` when `terminal`.
    Run compare_on(bool terminal, unsigned columns, std::vector<std::string> options = {}) {
        std::ostringstream out;
        std::ostringstream err;
        ToolOutput output{out, err, false};
        output.out_is_terminal = terminal;
        output.out_columns = columns;
        output.drive_opener = drive_opener;
        std::vector<std::string> arguments = {"compare"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(path("A._01"));
        arguments.push_back(drive_path);
        const int code = kovatool_main(arguments, output);
        return {code, out.str(), err.str()};
    }

    // The last five lines of `out`, the map: heading, scale, head 0, head 1, legend.
    static std::vector<std::string> map_lines(const std::string& out) {
        const std::vector<std::string> lines = lines_of(out);
        return lines.size() < 5 ? lines : std::vector<std::string>(lines.end() - 5, lines.end());
    }

    // How many rectangles of each fill each head's group of the picture `svg` holds, by
    // python3's XML parser: "head-0 #d7263d 18" lines.
    std::string rectangles_by_fill(const std::string& svg) {
        write_text("count.py",
                   "import sys, collections, xml.etree.ElementTree as tree\n"
                   "svg = '{http://www.w3.org/2000/svg}'\n"
                   "root = tree.parse(sys.argv[1]).getroot()\n"
                   "for group in root.iter(svg + 'g'):\n"
                   "    if not group.get('id', '').startswith('head-'): continue\n"
                   "    fills = collections.Counter(r.get('fill') for r in group.iter(svg + "
                   "'rect'))\n"
                   "    for fill, count in sorted(fills.items()):\n"
                   "        print(group.get('id'), fill, count)\n");
        const auto [status, counted] = shell("python3 count.py " + svg);
        EXPECT_EQ(status, 0) << counted;
        return counted;
    }

    std::unique_ptr<FaultyDrive> drive_;
};

TEST_F(MapViewTest, TheTextMapMarksExactlyTheDamagedTracks) {
    const std::string scale =
        "0         10        20        30        40        50        60        70";
    struct Case {
        bool terminal;
        std::vector<std::string> options;
        const char* no_colour;  // NO_COLOR, or null
        bool colour;
    } cases[] = {
        {false, {"--map-view"}, nullptr, false},  // a log file
        {true, {}, nullptr, true},
        {true, {}, "1", false},
        {true, {}, "", true},  // NO_COLOR set but empty counts as not set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.terminal ? "terminal" : "file") + (c.colour ? ", colour" : ""));
        if (c.no_colour) {
            setenv("NO_COLOR", c.no_colour, 1);
        } else {
            unsetenv("NO_COLOR");
        }
        const Run compared = compare_on(c.terminal, 80, c.options);
        EXPECT_EQ(compared.code, exit_file_error);
        const std::vector<std::string> map = map_lines(compared.out);
        ASSERT_EQ(map.size(), 5u) << compared.out;
        EXPECT_EQ(map[0], "One cell per cylinder, head 0 above head 1:");
        EXPECT_EQ(map[1], scale);
        for (uint16_t head = 0; head < 2; ++head) {
            const std::vector<Cell> cells = cells_of(map[2 + head]);
            ASSERT_EQ(cells.size(), 80u);
            for (uint16_t cylinder = 0; cylinder < 80; ++cylinder) {
                SCOPED_TRACE("cylinder " + std::to_string(cylinder) + " head " +
                             std::to_string(head));
                const bool unreadable = cylinder == 40 && head == 0;
                const bool differing = cylinder == 5 && head == 1;
                EXPECT_EQ(cells[cylinder].character, unreadable ? 'X' : differing ? 'D' : '.');
                EXPECT_EQ(cells[cylinder].colour, !c.colour    ? ""
                                                  : unreadable ? "\x1b[1;97;41m"
                                                  : differing  ? "\x1b[30;43m"
                                                               : "\x1b[30;42m");
            }
            EXPECT_EQ(map[2 + head].ends_with("\x1b[0m"), c.colour);
        }
        EXPECT_EQ(map[4], c.colour
                              ? "\x1b[30;42m.\x1b[0m identical   \x1b[30;43mD\x1b[0m differing   "
                                "\x1b[1;97;41mX\x1b[0m unreadable"
                              : ". identical   D differing   X unreadable");
    }
    // Not on a terminal, or on one narrower than the map, none unless asked.
    EXPECT_EQ(lines_of(compare_on(false, 80).out).size(), 3u);
    EXPECT_EQ(lines_of(compare_on(true, 79).out).size(), 3u);
    EXPECT_EQ(lines_of(compare_on(true, 80, {"--json"}).out).size(), 1u);
}

TEST_F(MapViewTest, ThePictureHasExactlyTheDamagedSectorsInTheirColours) {
    if (!find_tool("python3") || !find_tool("jq")) {
        GTEST_SKIP() << "python3 or jq is not installed";
    }
    const Run compared = compare_on(false, 80, {"--svg", path("map.svg"), "--json"});
    EXPECT_EQ(compared.code, exit_file_error);
    write_text("report.json", compared.out);
    // What the report counts: the sectors that cannot be read and those that differ.
    const auto [status, counts] = shell(
        "jq -r '([.unreadable[].sectors | length] | add // 0), "
        "([.different[].sectors | length] | add // 0)' report.json");
    ASSERT_EQ(status, 0) << counts;
    EXPECT_EQ(counts, "18\n3\n");
    EXPECT_EQ(rectangles_by_fill("map.svg"),
              "head-0 #2e9d48 1422\nhead-0 #d7263d 18\nhead-1 #2e9d48 1437\nhead-1 #f2b705 3\n");
    const auto [states, named] = shell(
        "jq -r '.track_states[5][1], .track_states[40][0], .track_states[39][0], "
        "([.track_states[][]] | length)' report.json");
    EXPECT_EQ(named, "differing\nunreadable\nidentical\n160\n");
    // The picture is made whole or not at all, and not over a file without --force.
    const Run again = compare_on(false, 80, {"--svg", path("map.svg")});
    EXPECT_EQ(again.code, exit_file_error);
    EXPECT_EQ(again.err,
              "kovatool compare: " + path("map.svg") + ": exists already (--force replaces it)\n");
}

// read draws the same map of what it could not read; the picture of a pass that read
// everything is all of one colour.
TEST_F(MapViewTest, ReadDrawsWhatIsMissing) {
    std::ostringstream out;
    std::ostringstream err;
    ToolOutput output{out, err, false};
    output.drive_opener = drive_opener;
    const std::vector<std::string> arguments = {
        "read", drive_path, "-o", path("copy.img"), "--map-view", "--svg", path("read.svg")};
    EXPECT_EQ(kovatool_main(arguments, output), exit_file_error);
    const std::vector<std::string> map = map_lines(out.str());
    ASSERT_EQ(map.size(), 5u);
    EXPECT_EQ(map[2], std::string(40, '.') + "X" + std::string(39, '.'));
    EXPECT_EQ(map[3], std::string(80, '.'));
    EXPECT_EQ(map[4], ". read   ? not read   X unreadable");
    if (find_tool("python3")) {
        EXPECT_EQ(rectangles_by_fill("read.svg"),
                  "head-0 #2e9d48 1422\nhead-0 #d7263d 18\nhead-1 #2e9d48 1440\n");
    }
}

}  // namespace
}  // namespace kova::tool
