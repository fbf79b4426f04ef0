/*
 * Exercises the XML helpers on strings in memory and on files in a temporary directory. One test
 * walks a loaded document by element name, and the refusal tests run bad input through the loaders
 * and compare the result code, the null document and the log line. The last test goes the other
 * way: it escapes text, wraps it in an element and parses it back. Lookups come before the release
 * of their document.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TempDir.h"
#include "ruda_mem.h"
#include "ruda_xml.h"

namespace {

TEST(RudaXml, WalksElementsByNameAndDepth)
{
    TempDir dir;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded. The literal is split after \xAD because the c that follows is a
    // hex digit and would join the escape.
    std::ofstream(dir.file("r.xml")) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<recording kind=\"tv\">\n"
                                        "  <name>Jornal &amp; Not\xC3\xAD" "cias</name>\n"
                                        "  <feeds><feed><stream_id>256</stream_id></feed>"
                                        "<feed><stream_id>257</stream_id></feed><other/></feeds>\n"
                                        "  <extra_info><start_time>10</start_time></extra_info>\n"
                                        "</recording>\n";
    ruda_xml_document* document = nullptr;
    ASSERT_EQ(ruda_xml_load_file(dir.file("r.xml").c_str(), &document), RUDA_OK);
    ruda_xml_element* root = ruda_xml_root(document);
    EXPECT_STREQ(ruda_xml_name(root), "recording");
    EXPECT_STREQ(ruda_xml_attribute(root, "kind"), "tv");
    // A missing attribute is a null pointer, while the text of a missing child is an empty string,
    // so child text can go straight into a std::string as in the loop below.
    EXPECT_EQ(ruda_xml_attribute(root, "missing"), nullptr);
    EXPECT_STREQ(ruda_xml_child_text(root, "name"), "Jornal & Not\xC3\xAD" "cias");
    EXPECT_STREQ(ruda_xml_child_text(root, "absent"), "");

    std::string ids;
    ruda_xml_element* feeds = ruda_xml_find(document, "feeds");
    // Both steps filter by name, so the sibling called other is passed over.
    for (ruda_xml_element* feed = ruda_xml_first_child(feeds, "feed"); feed; feed = ruda_xml_next_sibling(feed, "feed"))
        ids += std::string(ruda_xml_child_text(feed, "stream_id")) + ";";
    EXPECT_EQ(ids, "256;257;");
    // A null name accepts whatever element comes first, here start_time.
    EXPECT_STREQ(ruda_xml_text(ruda_xml_first_child(ruda_xml_find(document, "extra_info"), nullptr)), "10");
    EXPECT_EQ(ruda_xml_find(document, "nowhere"), nullptr);
    ruda_xml_release_document(document);
}

TEST(RudaXml, BrokenOrMissingDocumentsFailWithALogLine)
{
    LogCapture log;
    ruda_xml_document* document = nullptr;
    EXPECT_EQ(ruda_xml_load_string("<a><b></a>", &document), RUDA_ERROR);
    EXPECT_EQ(document, nullptr);
    EXPECT_EQ(ruda_xml_load_file("/nonexistent/dir/file.xml", &document), RUDA_ERROR);
    // One line for each failed load, the malformed string and the unreachable path alike.
    EXPECT_EQ(log.lines().size(), 2u);
}

// Text cut inside a UTF-8 sequence made the parser read past its end (found
// by fuzzing, 17 bytes); such text and other bytes that are no UTF-8 are
// refused before they reach it, from a string and from a file (a sidecar).
TEST(RudaXml, TextThatIsNoUtf8IsRefusedBeforeParsing)
{
    // The tag gives 8 bytes, the letters 7 and the cut sequence 2, which makes 17. 0xF0 opens a
    // four-byte sequence, so its last two bytes are absent.
    const std::string cut("<update>abcdefg\xF0\x9F", 17);
    // After the cut text come a lead byte without its continuation byte, the surrogate U+D800, an
    // overlong slash and U+110000, one past the last code point.
    const std::string cases[] = {cut, "<a>\xC3</a>", "<a>\xED\xA0\x80</a>", "<a>\xC0\xAF</a>", "<a>\xF4\x90\x80\x80</a>"};
    TempDir dir;
    for (const std::string& text : cases) {
        EXPECT_EQ(ruda_xml_is_utf8(text.data(), text.size()), 0) << text;
        // A new capture for each text keeps an earlier message from satisfying the check below.
        LogCapture log;
        ruda_xml_document* document = nullptr;
        EXPECT_EQ(ruda_xml_load_string(text.c_str(), &document), RUDA_ERROR);
        EXPECT_EQ(document, nullptr);
        std::ofstream(dir.file("sidecar.xml"), std::ios::binary) << text;
        EXPECT_EQ(ruda_xml_load_file(dir.file("sidecar.xml").c_str(), &document), RUDA_ERROR);
        EXPECT_EQ(document, nullptr);
        EXPECT_TRUE(log.contains("not UTF-8")) << text;
    }
    // Holds valid sequences of two, three and four bytes, so the check cannot pass by refusing
    // whatever is not ASCII.
    const std::string fine = "<a>Not\xC3\xAD" "cias \xE2\x82\xAC \xF0\x9F\x93\xBA</a>";
    EXPECT_EQ(ruda_xml_is_utf8(fine.data(), fine.size()), 1);
    ruda_xml_document* document = nullptr;
    ASSERT_EQ(ruda_xml_load_string(fine.c_str(), &document), RUDA_OK);
    ruda_xml_release_document(document);
}

std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

// TinyXML recurses once per level, in its parser and in its destructor: a
// sidecar nested 40,000 deep (281 KB) overflowed the stack at every start.
// Texts too deep, too large, or whose structure TinyXML could read otherwise
// than a standard parser (a DOCTYPE, processing instructions) never reach it.
TEST(RudaXml, TextsBeyondTheLimitsAreRefusedBeforeParsing)
{
    // The two tags take 3 + 4 = 7 bytes, so the total is exactly RUDA_XML_MAX_SIZE and one
    // appended space goes over it.
    const std::string largest = "<a>" + std::string(RUDA_XML_MAX_SIZE - 7, 'x') + "</a>";
    // Cutting nested(40000) at 40000 * 3 bytes keeps just the opening tags, so the depth has to be
    // noticed before a closing tag is seen. In the processing instruction row a standard parser
    // skips ahead to the first question mark with a bracket, while a reader that stops at the
    // first bracket would meet three nested elements.
    const struct {
        const char* name;
        std::string text;
        int result;
        const char* logged;
    } cases[] = {
        {"as deep as allowed", nested(RUDA_XML_MAX_DEPTH), RUDA_OK, nullptr},
        {"one level deeper", nested(RUDA_XML_MAX_DEPTH + 1), RUDA_ERROR, "nested too deep"},
        {"40,000 deep", nested(40000), RUDA_ERROR, "nested too deep"},
        {"40,000 deep, never closed", nested(40000).substr(0, 40000 * 3), RUDA_ERROR, "nested too deep"},
        {"deep inside a processing instruction", "<r><?p ><a><a><a></a></a></a><?p ?></r>", RUDA_ERROR,
         "processing instruction"},
        {"document type", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", RUDA_ERROR, "document type"},
        {"as large as allowed", largest, RUDA_OK, nullptr},
        {"one byte larger", largest + " ", RUDA_ERROR_TOO_LONG, "more than"},
        {"not well-formed", "<a><b></a>", RUDA_ERROR, "is not XML"},
        {"two roots", "<a/><b/>", RUDA_ERROR, "is not XML"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        // The check alone must give the same code as both loaders do for this text.
        EXPECT_EQ(ruda_xml_check(c.text.data(), c.text.size(), "it"), c.result) << c.name;
        for (bool fromFile : {false, true}) {
            LogCapture log;
            ruda_xml_document* document = nullptr;
            int result = RUDA_ERROR;
            if (fromFile) {
                std::ofstream(dir.file("sidecar.xml"), std::ios::binary | std::ios::trunc) << c.text;
                result = ruda_xml_load_file(dir.file("sidecar.xml").c_str(), &document);
            } else {
                result = ruda_xml_load_string(c.text.c_str(), &document);
            }
            EXPECT_EQ(result, c.result) << c.name << (fromFile ? " (file)" : "");
            EXPECT_EQ(document != nullptr, c.result == RUDA_OK) << c.name;
            if (c.logged)
                EXPECT_TRUE(log.contains(c.logged)) << c.name;
            // For refused texts document is still null here, so the release has to accept null.
            ruda_xml_release_document(document);
        }
    }
}

TEST(RudaXml, EscapedTextReadsBackUnchanged)
{
    // The text, and what reads back: all of it, less what XML 1.0 cannot hold.
    const std::pair<std::string, std::string> texts[] = {
        {"<Tom & \"Jerry\"> 'n' \xC3\xA7", "<Tom & \"Jerry\"> 'n' \xC3\xA7"},
        {"&#x41; is not A", "&#x41; is not A"}, // a reference in the text stays text
        {" leading and trailing ", " leading and trailing "}, // the reader trims raw whitespace
        {"two  spaces\tand a tab", "two  spaces\tand a tab"}, // and condenses runs
        {"line\nbreak\r\nand more", "line\nbreak\r\nand more"},
        {"\x01" "control\x1F \x0B\x0C", "control "},
        {"bad \xFF\xC3 bytes\xE2\x82", "bad  bytes"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF noncharacters \xED\xA0\x80", " noncharacters "},
        {"overlong \xC0\xAF \xF4\x90\x80\x80", "overlong  "},
        {"kept \xF0\x9F\x93\xBA \x7F", "kept \xF0\x9F\x93\xBA \x7F"},
    };
    for (const auto& text : texts) {
        char* escaped = nullptr;
        ASSERT_EQ(ruda_xml_escape(text.first.c_str(), &escaped), RUDA_OK);
        // One escaped form has to serve inside a quoted attribute and as content, so quotes, tabs
        // and line ends must also survive the normalization of attribute values.
        std::string element = "<name a=\"" + std::string(escaped) + "\">" + escaped + "</name>";
        // element holds its own copy, so the buffer can be freed before the load.
        ruda_mem_free(escaped);
        ruda_xml_document* document = nullptr;
        ASSERT_EQ(ruda_xml_load_string(element.c_str(), &document), RUDA_OK) << element;
        EXPECT_EQ(ruda_xml_text(ruda_xml_root(document)), text.second) << element;
        EXPECT_EQ(ruda_xml_attribute(ruda_xml_root(document), "a"), text.second) << element;
        ruda_xml_release_document(document);
    }
}

}
