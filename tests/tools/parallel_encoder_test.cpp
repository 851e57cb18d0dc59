// The tracks of an image encoded on several threads give the archive bytes of one encoder, image
// after image with the same threads.
#include "tools/parallel_encoder.h"

#include <random>

#include "tests/tools/tool_fixture.h"

namespace kova::tool {
namespace {

// A 1.44M image whose tracks take every form: text-like tracks that pack, random ones that stay
// raw, and fill tracks, in an order of its own for each seed.
Bytes mixed_image(uint32_t seed) {
    std::mt19937 random(seed);
    Bytes image(1474560);
    for (std::size_t track = 0; track < 160; ++track) {
        uint8_t* start = image.data() + track * 9216;
        const unsigned kind = random() % 3;
        for (std::size_t i = 0; i < 9216; ++i) {
            start[i] = kind == 0   ? 0xF6
                       : kind == 1 ? static_cast<uint8_t>(random())
                                   : static_cast<uint8_t>(i % 64 < 8 ? ' ' : 'a' + random() % 26);
        }
    }
    return image;
}

TEST(ParallelEncoderTest, TheBytesOfOneEncoder) {
    HeaderFields fields;
    fields.media_type = 4;
    const ArchiveHeader header = make_header(fields);
    const Bytes images[] = {mixed_image(1), mixed_image(2), Bytes(1474560, 0)};
    for (unsigned jobs : {1u, 2u, 7u}) {
        SCOPED_TRACE(jobs);
        ParallelEncoder encoder(jobs);
        for (const Bytes& image : images) {
            Bytes file{0xAB};  // appended to, never replaced
            ASSERT_TRUE(encoder.append_image(file, header, image, 9216));
            const Bytes alone = encode_image(header, image, 9216);
            ASSERT_EQ(file.size(), 1 + alone.size());
            EXPECT_TRUE(std::equal(alone.begin(), alone.end(), file.begin() + 1));
        }
        Bytes file;
        EXPECT_FALSE(encoder.append_image(file, header, Bytes(9216 * 3), 9216));
        EXPECT_TRUE(file.empty());
    }
}

}  // namespace
}  // namespace kova::tool
