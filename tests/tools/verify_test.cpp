#include <functional>
#include <random>

#include "format/archive_writer.h"
#include "tests/tools/tool_fixture.h"

namespace kova::tool {
namespace {

constexpr uint16_t track_bytes = 4608;  // 360K: 40 cylinders of two tracks

// A 360K image whose tracks take every form: fill, packed and raw.
Bytes mixed_image() {
    std::mt19937 random(4);
    Bytes image(368640, 0xF6);
    for (std::size_t track = 0; track < 80; ++track) {
        uint8_t* start = image.data() + track * track_bytes;
        if (track % 3 == 1) {
            for (std::size_t i = 0; i < track_bytes; ++i) {
                start[i] = static_cast<uint8_t>(random());  // raw
            }
        } else if (track % 3 == 2) {
            for (std::size_t i = 0; i < 300; ++i) {
                start[i * 7] = static_cast<uint8_t>(i);  // packed
            }
        }
    }
    return image;
}

class VerifyTest : public ToolTest {
  protected:
    VerifyTest() : image(mixed_image()) {
        HeaderFields fields;
        fields.media_type = 1;
        fields.disk_count = 1;
        good = encode_image(make_header(fields), image, track_bytes);
        std::size_t offset = header_bytes;
        for (std::size_t track = 0; track < 80; ++track) {
            record_offsets.push_back(offset);
            offset +=
                encode_track(std::span(image).subspan(track * track_bytes, track_bytes)).size();
        }
        record_offsets.push_back(offset);
    }

    // verify of one file holding `bytes`: its one report line.
    std::string verify_line(const Bytes& bytes, int expected_code = exit_damaged) {
        write("V._01", bytes);
        const Run verify = run({"verify", path("V._01")});
        EXPECT_EQ(verify.code, expected_code) << verify.out;
        return verify.out.substr(0, verify.out.find('\n'));
    }
    // The first record of `encoding` at or after track `from`.
    std::size_t record_of(uint8_t encoding, std::size_t from = 0) const {
        for (std::size_t track = from; track < 80; ++track) {
            if (good[record_offsets[track] + 2] == encoding) {
                return track;
            }
        }
        return 80;
    }

    Bytes image;
    Bytes good;
    std::vector<std::size_t> record_offsets;  // of every record, then of the end
};

TEST_F(VerifyTest, GoodArchiveIsOk) {
    EXPECT_EQ(verify_line(good, exit_good), path("V._01") + ": OK");
}

TEST_F(VerifyTest, NamesEachKindOfDamage) {
    const std::size_t raw = record_of(0);
    const std::size_t packed = record_of(2);
    ASSERT_LT(raw, 80u);
    ASSERT_LT(packed, 80u);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        std::string expected;
    } cases[] = {
        {"a flipped byte in a raw record", [&](Bytes& b) { b[record_offsets[raw] + 100] ^= 0x01; },
         "stored checksum 0x"},
        {"a flipped count in a packed record",
         [&](Bytes& b) { b[record_offsets[packed] + 5] ^= 0x80; }, "stored checksum 0x"},
        {"a wrong signature", [](Bytes& b) { b[0] = 'k'; },
         "bad signature at byte 0 (not \"KOVA\"): kova does not open the file"},
        {"a wrong stored checksum", [](Bytes& b) { b[8] ^= 0xFF; }, "stored checksum 0x"},
        {"an unknown media type", [](Bytes& b) { b[0x0C] = 9; }, "unknown media type 9"},
        {"bytes behind the data image too few for a label header",
         [](Bytes& b) {
             b.insert(b.end(), {1, 2, 3, 4});
         },
         "label image: the file ends inside the header at byte "},
        {"a header cut short", [](Bytes& b) { b.resize(700); },
         "the file ends inside the header at byte 0 (796 bytes long)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = good;
        c.damage(damaged);
        const std::string line = verify_line(damaged);
        EXPECT_NE(line.find(c.expected), std::string::npos) << line;
    }
}

// A file that is no archive at all (random bytes, a text) gets one line that says so, with no
// notes decoded from its bytes; --quiet reports nothing and the exit code tells.
TEST_F(VerifyTest, AFileThatIsNoArchiveIsOneLine) {
    Bytes garbage(300000);
    uint32_t state = 12345;
    for (uint8_t& byte : garbage) {
        state = state * 1103515245 + 12345;
        byte = static_cast<uint8_t>(state >> 24);
    }
    write("junk._01", garbage);
    const Run checked = run({"verify", path("junk._01")});
    EXPECT_EQ(checked.code, exit_damaged);
    EXPECT_EQ(checked.out, path("junk._01") +
                               ": bad signature at byte 0 (not \"KOVA\"): kova does not open the "
                               "file\nkovatool verify: 1 file, 0 good, 1 damaged\n");
    for (const char* command : {"verify", "info"}) {
        SCOPED_TRACE(command);
        const Run quiet = run({command, "-q", path("junk._01")});
        EXPECT_EQ(quiet.code, exit_damaged);
        EXPECT_EQ(quiet.out, "");
        write("V._01", good);
        const Run good_quiet = run({command, "--quiet", path("V._01")});
        EXPECT_EQ(good_quiet.code, exit_good);
        EXPECT_EQ(good_quiet.out + good_quiet.err, "");
    }
}

// Every oddity kova writes all the same is a note saying what, where and what kova does; the
// verdict is the checksum's. With --strict a note is damage.
TEST_F(VerifyTest, OdditiesAreNotesWithWhatKovaDoes) {
    // The records of `good` with the record of `track` replaced.
    const auto replaced = [&](std::size_t track, const Bytes& record) {
        Bytes file(good.begin(), good.begin() + record_offsets[track]);
        file.insert(file.end(), record.begin(), record.end());
        file.insert(file.end(), good.begin() + record_offsets[track + 1], good.end());
        return file;
    };
    const std::string at_3 =
        "cylinder 1 head 1 (record at byte " + std::to_string(record_offsets[3]) + ")";
    const std::string from_before =
        "the diskette written before this one (taken as zeros, this file first in a run)";
    HeaderFields fields;
    fields.media_type = 1;
    const Bytes label = encode_image(make_header(fields), image, track_bytes);
    struct Case {
        const char* what;
        Bytes file;
        std::string note;
    } cases[] = {
        {"an unknown encoding", replaced(3, {0, 0, 7}),
         "an unknown encoding 7 in " + at_3 + ": kova keeps the previous track"},
        {"an unknown encoding first", replaced(0, {0, 0, 0xFF}),
         "an unknown encoding 255 in cylinder 0 head 0 (record at byte 796): kova keeps the "
         "track of " +
             from_before},
        {"packed length 0", replaced(3, {0, 0, 2, 0, 0}),
         "packed length 0 in " + at_3 + ": kova keeps the previous track"},
        {"packed data short of the first track", replaced(0, {0, 0, 2, 3, 0, 0x00, 0x10, 0x5A}),
         "packed data giving 16 bytes for a track of 4608 in cylinder 0 head 0 (record at byte "
         "796): kova keeps the rest of the previous track, 4592 bytes of which are those of " +
             from_before},
        {"a copy run past the packed data", replaced(3, {0, 0, 2, 2, 0, 0x05, 'a'}),
         "packed data reaching past its 2 bytes (run at packed byte 0) in " + at_3 +
             ": kova stops decoding there; kova keeps the rest of the previous track"},
        {"a label header without its signature",
         ArchiveFileBuilder()
             .bytes(good)
             .bytes(Bytes{'K', 'O', 'V', 'a'})
             .bytes(Bytes(label.begin() + 4, label.end()))
             .data(),
         "label image: header without the \"KOVA\" signature at byte " +
             std::to_string(good.size()) + ": kova writes it as the label image all the same"},
        {"bytes behind the label image",
         ArchiveFileBuilder().bytes(good).bytes(label).bytes(Bytes{1, 2, 3}).data(),
         "3 bytes behind the label image at byte " + std::to_string(good.size() + label.size()) +
             ": kova never reads them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("V._01", c.file);
        const Run verify = run({"verify", path("V._01")});
        EXPECT_NE(verify.out.find(path("V._01") + ": note: " + c.note + "\n"), std::string::npos)
            << verify.out;
        EXPECT_NE(verify.out.find("; 1 note\n"), std::string::npos) << verify.out;
        const Run strict = run({"verify", "--strict", path("V._01")});
        EXPECT_EQ(strict.code, exit_damaged);
        EXPECT_NE(strict.out.find(c.note), std::string::npos) << strict.out;
        EXPECT_EQ(strict.out.find(": note: "), std::string::npos) << strict.out;
    }
}

TEST_F(VerifyTest, TruncationAtEveryRecordBoundaryAndInside) {
    for (std::size_t track = 0; track < 80; ++track) {
        const std::size_t start = record_offsets[track];
        const std::size_t inside = (start + record_offsets[track + 1]) / 2;
        const std::string where = "the file ends inside cylinder " + std::to_string(track / 2) +
                                  " head " + std::to_string(track % 2);
        for (std::size_t cut : {start, start + 1, inside}) {
            SCOPED_TRACE(cut);
            const std::string line = verify_line(Bytes(good.begin(), good.begin() + cut));
            EXPECT_NE(line.find(where), std::string::npos) << line;
        }
    }
}

TEST_F(VerifyTest, LabelImageDamageIsNamedAsSuch) {
    HeaderFields fields;
    fields.media_type = 1;
    Bytes file =
        ArchiveFileBuilder().bytes(good).image(make_header(fields), image, track_bytes).data();
    EXPECT_EQ(verify_line(file, exit_good), path("V._01") + ": OK");
    file[good.size() + 8] ^= 0x01;
    EXPECT_NE(verify_line(file).find("label image: stored checksum"), std::string::npos);
}

class SetVerifyTest : public VerifyTest {
  protected:
    // Diskette `number` of a set of `count`, with this number in its header.
    void add_member(unsigned number, uint8_t count, uint8_t header_number = 0) {
        HeaderFields fields;
        fields.media_type = 1;
        fields.disk_number = static_cast<uint8_t>(header_number ? header_number : number);
        fields.disk_count = count;
        char name[16];
        std::snprintf(name, sizeof name, "SET._%02x", number);
        std::filesystem::create_directories(path("set"));
        write(std::string("set/") + name, encode_image(make_header(fields), image, track_bytes));
    }
    Run verify_set(std::vector<std::string> options = {}) {
        options.insert(options.begin(), "verify");
        options.push_back(path("set"));
        return run(options);
    }
};

TEST_F(SetVerifyTest, WholeSetIsGood) {
    for (unsigned number = 1; number <= 3; ++number) {
        add_member(number, 3);
    }
    const Run verify = verify_set();
    EXPECT_EQ(verify.code, exit_good);
    EXPECT_NE(verify.out.find("3 files, 3 good, 0 damaged; 1 set, 0 set problems"),
              std::string::npos)
        << verify.out;
}

TEST_F(SetVerifyTest, NamesMissingMembersAndDisagreements) {
    add_member(1, 4);
    add_member(2, 4);
    add_member(3, 5);     // disagrees on the count
    add_member(5, 4, 4);  // header says diskette 4; and 4 is missing
    const Run verify = verify_set();
    EXPECT_EQ(verify.code, exit_damaged);
    const std::string set = path("set");
    for (const std::string& line : {
             set + "/SET._01: OK",
             set + "/SET._03: disk_count 5, the set's other members say 4",
             set + "/SET._05: disk_number 4 does not match the file's number 5; diskette 5 of a "
                   "set of 4",
             set + "/SET: diskette 4 missing (SET._04)",
         }) {
        EXPECT_NE(verify.out.find(line + "\n"), std::string::npos) << line << "\n" << verify.out;
    }
}

TEST_F(SetVerifyTest, ParallelJobsAndJsonReportTheSame) {
    for (unsigned number = 1; number <= 6; ++number) {
        add_member(number, 7);
    }
    Bytes damaged = read("set/SET._03");
    damaged.resize(2000);
    write("set/SET._03", damaged);
    const Run serial = verify_set();
    const Run parallel = verify_set({"-j", "4"});
    EXPECT_EQ(serial.code, exit_damaged);
    EXPECT_EQ(parallel.code, exit_damaged);
    EXPECT_EQ(serial.out, parallel.out);
    EXPECT_TRUE(parallel.err.empty()) << "no progress bar when the output is not a terminal";

    const Run json = verify_set({"--json", "-j4"});
    EXPECT_EQ(json.code, exit_damaged);
    EXPECT_EQ(json.out.front(), '{');
    EXPECT_NE(json.out.find("\"path\": \"" + path("set/SET._03") +
                            "\", \"good\": false, \"problems\": [\"the file ends inside"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"problems\": [\"diskette 7 missing (SET._07)\"]"), std::string::npos);
    EXPECT_NE(json.out.find("\"files_checked\": 6, \"files_good\": 5, \"files_unreadable\": 0, "
                            "\"notes\": 0, \"strict\": false, \"good\": false}"),
              std::string::npos)
        << json.out;
}

}  // namespace
}  // namespace kova::tool
