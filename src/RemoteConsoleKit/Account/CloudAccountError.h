#pragma once

#include <exception>

namespace vintrel {

// The account engine's own failures; service and key failures pass through
// as their own errors. No text of theirs carries account data.
class CloudAccountError : public std::exception {
public:
    enum class Code {
        notReady,
        vaultExists,
        noVault,
        noRecoveryKeyOnFile,
        wrongRecoveryKey,
        notApprovedYet,
        untrustedDevice,
        workspaceKeyMismatch,
    };

    explicit CloudAccountError(Code code) : code_(code) {}
    Code code() const { return code_; }
    const char* what() const noexcept override;

    friend bool operator==(const CloudAccountError& a, const CloudAccountError& b) { return a.code_ == b.code_; }

private:
    Code code_;
};

}  // namespace vintrel
