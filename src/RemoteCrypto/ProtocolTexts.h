#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The fixed texts that bind a message to this protocol. The console, the test
// agent and the account engine all read them from here: a signature or a key
// made with one value never verifies or opens with another, so they must not
// change once peers exist. Each width is part of the protocol and is checked
// below.
namespace vintrel::protocolTexts {

// ---- Session handshake ----
inline constexpr std::string_view transcriptLabel = "vintrel-session-v1";
inline constexpr std::string_view identityLabel = "vintrel-session-v1 identity ";  // the final space separates the role word
inline constexpr std::string_view macRole = "mac";
inline constexpr std::string_view consoleRole = "console";
inline constexpr std::string_view replyKeyInfo = "reply";
inline constexpr std::string_view finishKeyInfo = "finish";
inline constexpr std::string_view consoleToMacInfo = "vintrel console to mac";
inline constexpr std::string_view macToConsoleInfo = "vintrel mac to console";

// ---- First lines of signed texts ----
inline constexpr std::string_view joinRequestLabel = "vintrel-account-join-v1";
inline constexpr std::string_view relayLabel = "vintrel-relayauth-v1";
inline constexpr std::string_view memberLabel = "vintrel-member-v1";
inline constexpr std::string_view deviceLabel = "vintrel-device-v1";
inline constexpr std::string_view revocationLabel = "vintrel-revocations-v1";
inline constexpr std::string_view claimLabel = "vintrel-claim-v1";

// ---- Account engine: sealed-box contexts, key derivation, signed texts ----
// The record label begins both a record box's context and a record's signed
// text; every other label has one use.
inline constexpr std::string_view cloudVaultLabel = "vintrel-cloud-vault-v1";
inline constexpr std::string_view cloudVaultKeyLabel = "vintrel-cloud-vault-key-v1";
inline constexpr std::string_view cloudWorkspaceKeyLabel = "vintrel-cloud-workspace-key-v1";
inline constexpr std::string_view cloudRecordLabel = "vintrel-cloud-record-v1";
inline constexpr std::string_view cloudWrapLabel = "vintrel-cloud-wrap-v1";  // followed by one blank in the info
inline constexpr std::string_view cloudRecoveryLabel = "vintrel-cloud-recovery-v1";
inline constexpr std::string_view cloudDeviceWordsLabel = "vintrel-cloud-device-words-v1";
inline constexpr std::string_view cloudDeviceCertificateLabel = "vintrel-cloud-device-certificate-v1";
inline constexpr std::string_view cloudDeviceBindLabel = "vintrel-cloud-device-bind-v1";
// The key of personal records, derived from the vault key.
inline constexpr std::string_view cloudPersonalRecordLabel = "vintrel-cloud-personal-record-v1";

// ---- Matching words ----
// Byte value n of a digest shows as word n. Reordering the table changes the
// words every device shows for the same digest.
inline constexpr std::array<std::string_view, 256> matchingWords{
    "acid", "acorn", "actor", "adult", "agent", "alarm", "album", "alley",  // 0
    "amber", "angle", "ankle", "apple", "apron", "arch", "arena", "arrow",  // 8
    "atlas", "attic", "autumn", "award", "bacon", "badge", "bakery", "bamboo",  // 16
    "banana", "banjo", "barn", "basket", "beach", "beacon", "beard", "beaver",  // 24
    "bell", "bench", "berry", "bicycle", "bishop", "blanket", "blossom", "boat",  // 32
    "bonus", "border", "bottle", "branch", "bread", "bridge", "brush", "bucket",  // 40
    "buffalo", "butter", "cabin", "cactus", "camel", "candle", "canoe", "canyon",  // 48
    "carpet", "carrot", "castle", "cattle", "cedar", "cellar", "cement", "chalk",  // 56
    "cherry", "chess", "circle", "citrus", "clock", "cloud", "clover", "coast",  // 64
    "cobalt", "coconut", "comet", "copper", "coral", "cotton", "cradle", "crater",  // 72
    "crayon", "cricket", "crystal", "cupboard", "dagger", "daisy", "delta", "desert",  // 80
    "diamond", "dinner", "dolphin", "donkey", "dragon", "drum", "eagle", "earth",  // 88
    "echo", "eclipse", "elbow", "ember", "engine", "falcon", "feather", "fence",  // 96
    "fiddle", "field", "finger", "flame", "flute", "forest", "fossil", "fountain",  // 104
    "fox", "galaxy", "garden", "garlic", "ginger", "glacier", "globe", "goose",  // 112
    "grape", "gravel", "guitar", "hammer", "harbor", "harvest", "hazel", "helmet",  // 120
    "hermit", "honey", "horizon", "hunter", "igloo", "island", "ivory", "jacket",  // 128
    "jaguar", "jelly", "jungle", "kernel", "kettle", "kitten", "ladder", "lagoon",  // 136
    "lantern", "lemon", "lizard", "lobster", "locket", "lunar", "magnet", "mango",  // 144
    "maple", "marble", "meadow", "melon", "meteor", "mirror", "monkey", "mosaic",  // 152
    "muffin", "museum", "napkin", "needle", "nest", "noodle", "nugget", "oasis",  // 160
    "ocean", "olive", "onion", "orange", "orbit", "orchid", "otter", "oyster",  // 168
    "paddle", "palace", "panda", "parrot", "peach", "pebble", "pencil", "pepper",  // 176
    "piano", "pigeon", "pillow", "pilot", "planet", "plum", "pocket", "pony",  // 184
    "potato", "puzzle", "quartz", "quiet", "rabbit", "radio", "raven", "ribbon",  // 192
    "river", "robin", "rocket", "saddle", "salmon", "sandal", "saturn", "scarf",  // 200
    "shadow", "shell", "silver", "sketch", "sparrow", "spider", "sponge", "squirrel",  // 208
    "stable", "statue", "sunset", "swan", "table", "teapot", "temple", "thunder",  // 216
    "tiger", "timber", "tomato", "tractor", "tulip", "tunnel", "turtle", "umbrella",  // 224
    "valley", "velvet", "violin", "volcano", "wagon", "walnut", "whale", "whistle",  // 232
    "willow", "window", "winter", "wizard", "wolf", "yogurt", "zebra", "zigzag",  // 240
    "anchor", "bubble", "crown", "hollow", "lime", "nickel", "pumpkin", "rainbow",  // 248
};

namespace detail {

constexpr bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
    }
    return true;
}

constexpr bool wordsAreWellFormed() {
    for (std::size_t i = 0; i < matchingWords.size(); ++i) {
        const std::string_view word = matchingWords[i];
        if (word.size() < 3 || word.size() > 8) return false;
        for (const char c : word) {
            if (c < 'a' || c > 'z') return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (matchingWords[j] == word) return false;
        }
    }
    return true;
}

constexpr bool labelsAreDistinct() {
    constexpr std::array labels{joinRequestLabel,         relayLabel,           memberLabel,
                                deviceLabel,              revocationLabel,      claimLabel,
                                cloudVaultLabel,          cloudVaultKeyLabel,   cloudWorkspaceKeyLabel,
                                cloudRecordLabel,         cloudWrapLabel,       cloudRecoveryLabel,
                                cloudDeviceWordsLabel,    cloudDeviceCertificateLabel, cloudDeviceBindLabel,
                                cloudPersonalRecordLabel};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!isAscii(labels[i])) return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (labels[i] == labels[j]) return false;
        }
    }
    return true;
}

}  // namespace detail

static_assert(transcriptLabel.size() == 18);
static_assert(identityLabel.size() == 28 && identityLabel.back() == ' ');
static_assert(macRole.size() == 3 && consoleRole.size() == 7);
static_assert(replyKeyInfo.size() == 5 && finishKeyInfo.size() == 6);
static_assert(consoleToMacInfo.size() == 22 && macToConsoleInfo.size() == 22);
static_assert(joinRequestLabel.size() == 23 && relayLabel.size() == 20);
static_assert(memberLabel.size() == 17 && deviceLabel.size() == 17);
static_assert(revocationLabel.size() == 22 && claimLabel.size() == 16);
static_assert(cloudVaultLabel.size() == 22 && cloudVaultKeyLabel.size() == 26 && cloudWorkspaceKeyLabel.size() == 30);
static_assert(cloudRecordLabel.size() == 23 && cloudWrapLabel.size() == 21 && cloudRecoveryLabel.size() == 25);
static_assert(cloudDeviceWordsLabel.size() == 29 && cloudDeviceCertificateLabel.size() == 35 &&
              cloudDeviceBindLabel.size() == 28 && cloudPersonalRecordLabel.size() == 32);
static_assert(detail::isAscii(transcriptLabel) && detail::isAscii(identityLabel) && detail::isAscii(consoleToMacInfo) &&
              detail::isAscii(macToConsoleInfo));
static_assert(detail::labelsAreDistinct());
static_assert(detail::wordsAreWellFormed(), "matching words: 3 to 8 lower-case letters, all distinct");

}  // namespace vintrel::protocolTexts
