#pragma once

#include <exception>

namespace vintrel {

// The failures of the account engine's key toolkit. They carry no text of
// their own (and so never any key material); the callers word them.
class CloudCryptoError : public std::exception {
public:
    enum class Code { invalidKey, invalidBox, invalidRecoveryKey };

    explicit CloudCryptoError(Code code) : code_(code) {}
    Code code() const { return code_; }
    const char* what() const noexcept override;

    friend bool operator==(const CloudCryptoError& a, const CloudCryptoError& b) { return a.code_ == b.code_; }

private:
    Code code_;
};

}  // namespace vintrel
