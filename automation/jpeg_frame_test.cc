/*
 * Tests readJpegFrame and countJpegScans on hand-built byte strings and on committed pictures.
 * Each test is a table of named cases run under a trace. The segments are built by joining
 * strings, so one piece (an application segment, a frame header, a scan header, coded data) can be
 * reused, cut short or put out of order.
 */
#include "automation/jpeg_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace tamiral {
namespace {

using namespace std::string_literals;

TEST(JpegFrameTest, TheDeclaredSizeIsFoundBeforeTheFirstScan) {
  std::string app = "\xFF\xE0\x00\x06JFIF"s;
  // The length 11 covers precision 8, height 0x0010, width 0x0020, three components and one
  // component's three bytes. readJpegFrame reads the width at offset 7 and the height at offset 5
  // from the marker, which gives 32 x 16.
  std::string sof = "\xFF\xC2\x00\x0B\x08\x00\x10\x00\x20\x03\x01\x22\x00"s;  // progressive, 32 x 16
  std::string sos = "\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00"s;
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<JpegFrame> frame;
  } cases[] = {
      {"after an application segment", "\xFF\xD8"s + app + sof + sos, JpegFrame{32, 16, 3}},
      {"fill bytes before a marker", "\xFF\xD8\xFF\xFF"s + app + sof, JpegFrame{32, 16, 3}},
      {"Huffman tables are no frame", "\xFF\xD8\xFF\xC4\x00\x03\x00"s + sof, JpegFrame{32, 16, 3}},
      {"a scan before any frame", "\xFF\xD8"s + sos + sof, std::nullopt},
      {"no start of image", app + sof, std::nullopt},
      {"cut inside the frame header", "\xFF\xD8"s + sof.substr(0, 8), std::nullopt},
      {"a length below its own two bytes", "\xFF\xD8\xFF\xE0\x00\x01"s + sof, std::nullopt},
      {"garbage where a marker belongs", "\xFF\xD8\x12\x34\x00\x04"s + sof, std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<JpegFrame> got = readJpegFrame(c.bytes);
    // Presence is compared first, so the fields are read only when both sides hold a frame.
    ASSERT_EQ(got.has_value(), c.frame.has_value());
    if (!got) continue;
    EXPECT_EQ(got->width, c.frame->width);
    EXPECT_EQ(got->height, c.frame->height);
    EXPECT_EQ(got->components, c.frame->components);
  }

  // Real files: a colour one and a grey one.
  std::optional<JpegFrame> colour = readJpegFrame(contentsOf(std::string(TAMIRAL_TEST_PICTURES) + "/blocos.jpg"));
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->width, 16u);
  EXPECT_EQ(colour->height, 8u);
  EXPECT_EQ(colour->components, 3);
  std::optional<JpegFrame> grey = readJpegFrame(contentsOf(std::string(TAMIRAL_TEST_PICTURES) + "/cinza.jpg"));
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->components, 1);
}

TEST(JpegFrameTest, ScansAreCountedBySegmentNotByStrayBytes) {
  // This header has one component, unlike the first test's three; only its length matters to the
  // counter.
  std::string sof = "\xFF\xC2\x00\x0B\x08\x00\x10\x00\x20\x01\x01\x11\x00"s;
  std::string sos = "\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00"s;
  // Coded data: a stuffed FF, a restart marker, plain bytes.
  std::string coded = "\x12\xFF\x00\x34\xFF\xD0\x56"s;
  // Metadata holding the bytes of a start of scan.
  std::string app = "\xFF\xE1\x00\x08\xFF\xDA\xFF\xDA\x00\x00"s;
  std::string many = "\xFF\xD8"s + sof;
  // The loop runs kMostJpegScans + 1 times, and the counter reports every one of them, since it
  // has no cap of its own.
  for (int i = 0; i <= kMostJpegScans; ++i) many += sos + coded;
  struct Case {
    const char* name;
    std::string bytes;
    int scans;
  } cases[] = {
      {"two scans with metadata before them", "\xFF\xD8"s + app + sof + sos + coded + sos + coded + "\xFF\xD9"s, 2},
      {"nothing after the end of the image", "\xFF\xD8"s + sof + sos + coded + "\xFF\xD9"s + sos, 1},
      {"fill bytes before a scan", "\xFF\xD8"s + sof + "\xFF\xFF"s + sos + coded, 1},
      {"cut inside a scan header", "\xFF\xD8"s + sof + sos.substr(0, 3), 0},
      {"one more than allowed", many, kMostJpegScans + 1},
  };
  // A scan header cut after three bytes leaves no room for its length word, so counting stops
  // before it and gives 0.
  for (const Case& c : cases) EXPECT_EQ(countJpegScans(c.bytes), c.scans) << c.name;
  EXPECT_EQ(countJpegScans(contentsOf(std::string(TAMIRAL_TEST_PICTURES) + "/blocos.jpg")), 1);
}

}  // namespace
}  // namespace tamiral
