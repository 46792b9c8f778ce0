/*
 * Gives account tests a listening test service and three kinds of client, which differ in whether
 * they hold a token and a device id. SetUp depends on its order: the transport needs the address
 * of the listening service, signing in needs the user, and registering the device needs the token.
 * It clears the request log last, so a test finds only its own calls there.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "account/TestAccountService.h"
#include "agent/EventLoopWait.h"
#include "RemoteConsoleKit/Account/AccountKeys.h"
#include "RemoteConsoleKit/Account/CloudClient.h"
#include "RemoteConsoleKit/Account/NetworkCloudTransport.h"

namespace vintrel::testing {

// A test account service with one signed-in user whose console has
// registered its device, and clients for it.
class CloudServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.listen());
        transport = std::make_shared<NetworkCloudTransport>(QString::fromStdString(service.baseURL()));
        user = service.addUser("anna@example.com", "Anna");
        token = service.signIn(user.id);
        const CloudDevice device = wait(CloudClient(transport, token).registerDevice("Studio", deviceKeys));
        deviceID = device.id;
        service.clearRequests();
    }

    CloudClient signedIn() const { return CloudClient(transport, token, deviceID); }
    CloudClient signingIn() const { return CloudClient(transport, token); }
    CloudClient signedOut() const { return CloudClient(transport); }

    // The failure a call ends with, when it is an E.
    template <class E, class T>
    std::optional<E> failure(QCoro::Task<T> task) {
        auto outcome = start(std::move(task));
        // An empty result can also mean that the call was still running when the wait ran out.
        if (!processUntil([&] { return outcome->done; }, 20000)) return std::nullopt;
        return failureOf<E>(*outcome);
    }

    TestAccountService service;
    std::shared_ptr<NetworkCloudTransport> transport;
    TestAccountService::User user;
    std::string token;
    // Created with the fixture, before SetUp registers them, so tests can sign as the registered
    // device.
    AccountKeys deviceKeys = AccountKeys::generate();
    std::string deviceID;
};

}  // namespace vintrel::testing
