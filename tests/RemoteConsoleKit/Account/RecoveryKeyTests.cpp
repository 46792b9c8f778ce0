#include <gtest/gtest.h>

#include <algorithm>

#include "RemoteConsoleKit/Account/CloudCryptoError.h"
#include "RemoteConsoleKit/Account/RecoveryKey.h"

namespace vintrel {
namespace {

bool isPrintedForm(const std::string& text) {
    if (text.size() != 39) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i % 5 == 4) {
            if (c != '-') return false;
        } else if (std::string_view("0123456789ABCDEFGHJKMNPQRSTVWXYZ").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::string replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(RecoveryKey, PrintsAndParsesBack) {
    for (int round = 0; round < 50; ++round) {
        const RecoveryKey key;
        EXPECT_EQ(key.bytes().size(), 20u);
        const std::string text = key.text();
        EXPECT_TRUE(isPrintedForm(text)) << round;
        EXPECT_EQ(RecoveryKey(text), key);
    }
    EXPECT_FALSE(RecoveryKey() == RecoveryKey());

    EXPECT_EQ(RecoveryKey::fromBytes(Bytes(20, 0)).text(), "0000-0000-0000-0000-0000-0000-0000-0000");
    EXPECT_EQ(RecoveryKey::fromBytes(Bytes(20, 255)).text(), "ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ-ZZZZ");
    Bytes counting(20);
    for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i * 13 + 1);
    const RecoveryKey pinned = RecoveryKey::fromBytes(counting);
    EXPECT_EQ(RecoveryKey(pinned.text()), pinned);
}

TEST(RecoveryKey, ForgivesCaseGroupingAndLookAlikes) {
    // Bytes whose text holds plenty of zeros and ones.
    Bytes bytes(20, 0);
    bytes[3] = 0x08;
    bytes[7] = 0x42;
    bytes[11] = 0x10;
    bytes[19] = 0x21;
    const RecoveryKey key = RecoveryKey::fromBytes(bytes);
    const std::string text = key.text();
    ASSERT_NE(text.find('0'), std::string::npos);
    ASSERT_NE(text.find('1'), std::string::npos);

    std::string noSeparators;
    for (char c : text) {
        if (c != '-') noSeparators.push_back(c);
    }
    std::string pairs;
    for (std::size_t i = 0; i < noSeparators.size(); ++i) {
        if (i > 0 && i % 2 == 0) pairs += " - ";
        pairs.push_back(noSeparators[i]);
    }
    const std::vector<std::string> forms{
        lowered(text),
        replaced(text, '-', ' '),
        noSeparators,
        pairs,
        replaced(replaced(text, '0', 'O'), '1', 'I'),
        lowered(replaced(replaced(text, '0', 'o'), '1', 'L')),
        "  " + text + " ",
    };
    for (const auto& form : forms) {
        EXPECT_EQ(RecoveryKey(form), key) << form;
    }
}

TEST(RecoveryKey, RefusesMalformedTexts) {
    const std::string text = RecoveryKey().text();
    std::string noSeparators;
    for (char c : text) {
        if (c != '-') noSeparators.push_back(c);
    }
    std::string withU = noSeparators;
    withU[5] = 'U';
    std::string withTab = text;
    withTab[4] = '\t';
    std::string withLineFeed = text;
    withLineFeed[9] = '\n';
    const std::vector<std::string> refused{
        noSeparators.substr(0, 31),
        noSeparators + "0",
        "",
        withU,
        withTab,
        withLineFeed,
        replaced(text, '-', '_'),
        text + ".",
    };
    for (const auto& form : refused) {
        try {
            RecoveryKey parsed(form);
            ADD_FAILURE() << "accepted " << form;
        } catch (const CloudCryptoError& error) {
            EXPECT_EQ(error.code(), CloudCryptoError::Code::invalidRecoveryKey);
            // The failure names no character of what was typed.
            EXPECT_EQ(std::string(error.what()), "invalidRecoveryKey");
        }
    }
    EXPECT_THROW(RecoveryKey::fromBytes(Bytes(19, 1)), CloudCryptoError);
}

TEST(RecoveryKey, WrappingKeyIsFixedForTheBytes) {
    const RecoveryKey key;
    const auto wrapping = key.wrappingKey();
    EXPECT_EQ(wrapping.size(), 32u);
    EXPECT_EQ(key.wrappingKey(), wrapping);
    EXPECT_EQ(RecoveryKey(key.text()).wrappingKey(), wrapping);
    EXPECT_FALSE(std::equal(key.bytes().bytes().begin(), key.bytes().bytes().end(), wrapping.bytes().begin()));
    EXPECT_FALSE(RecoveryKey().wrappingKey() == wrapping);
}

}  // namespace
}  // namespace vintrel
