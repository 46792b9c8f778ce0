#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "SleepVeskKit/Reading/LogindSleepReader.h"
#include "USBVeskKit/Discovery/SystemBluetoothReader.h"
#include "VintrelCore/Utilities/JsonCoding.h"
#include "VintrelCore/Utilities/ShellCommand.h"

extern char** environ;

namespace vintrel {
namespace {

// Every test here needs the private bus of with-mock-system-bus.sh.
class MockSystemBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("VINTREL_MOCK_SYSTEM_BUS") == nullptr) GTEST_SKIP() << "run through tests/support/with-mock-system-bus.sh";
    }

    // Calls a method of a mock on the bus, as a test's setup step.
    void call(const std::vector<std::string>& arguments) {
        std::vector<std::string> all{"--system", "call"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const CommandOutput output = runner->run("/usr/bin/busctl", all);
        ASSERT_EQ(output.status, 0) << output.stderrText;
    }

    std::shared_ptr<ShellCommand> runner = std::make_shared<ShellCommand>(std::chrono::seconds(20));
};

// A child process for the length of a test.
class Child {
public:
    explicit Child(std::vector<std::string> arguments) {
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    }
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST_F(MockSystemBus, LogindInhibitorsBecomeAssertions) {
    LogindSleepReader reader(runner);
    const SleepSnapshot idle = reader.snapshot();
    EXPECT_TRUE(idle.report.assertions.empty());
    EXPECT_FALSE(idle.diagnosis.systemSleepBlocked);
    ASSERT_TRUE(idle.settings);
    EXPECT_EQ(idle.settings->values.at("sleep"), 0);  // the template's idle action is "ignore"

    Child holder({"/usr/bin/systemd-inhibit", "--what=sleep", "--who=Vintrel test", "--why=Holding the machine awake",
                  "--mode=block", "/bin/sleep", "60"});
    ASSERT_TRUE(holder.started());
    SleepSnapshot held;
    ASSERT_TRUE(eventually([&] {
        held = reader.snapshot();
        return !held.report.assertions.empty();
    }));
    ASSERT_EQ(held.report.assertions.size(), 1u);
    EXPECT_EQ(held.report.assertions[0].processName, "Vintrel test");
    EXPECT_EQ(held.report.assertions[0].name, "Holding the machine awake");
    EXPECT_EQ(held.report.assertions[0].type, "PreventSystemSleep");
    EXPECT_TRUE(held.diagnosis.systemSleepBlocked);
    EXPECT_EQ(coding::decode<SleepSnapshot>(coding::encode(held)), held);
}

TEST_F(MockSystemBus, BlueZDevicesWithoutAddresses) {
    BlueZBluetoothReader reader(runner);
    EXPECT_EQ(reader.bluetooth(), BluetoothReport{});  // no adapter yet

    call({"org.bluez", "/", "org.bluez.Mock", "AddAdapter", "ss", "hci0", "Desk adapter"});
    call({"org.bluez", "/", "org.bluez.Mock", "AddDevice", "sss", "hci0", "11:22:33:44:55:66", "Desk keyboard"});
    call({"org.bluez", "/", "org.bluez.Mock", "PairDevice", "ssi", "hci0", "11:22:33:44:55:66", "1344"});
    call({"org.bluez", "/", "org.bluez.Mock", "ConnectDevice", "ss", "hci0", "11:22:33:44:55:66"});
    call({"org.bluez", "/org/bluez/hci0/dev_11_22_33_44_55_66", "org.freedesktop.DBus.Mock", "AddProperties", "sa{sv}",
          "org.bluez.Battery1", "1", "Percentage", "y", "64"});
    call({"org.bluez", "/", "org.bluez.Mock", "AddDevice", "sss", "hci0", "22:33:44:55:66:77", "Not paired"});

    const BluetoothReport report = reader.bluetooth();
    EXPECT_EQ(report.poweredOn, true);
    ASSERT_EQ(report.devices.size(), 1u);
    EXPECT_EQ(report.devices[0].name, "Desk keyboard");
    EXPECT_TRUE(report.devices[0].connected);
    EXPECT_EQ(report.devices[0].batteryMain, 64);
    const std::string encoded = coding::encode(report).dump();
    for (const char* secret : {"11:22", "11_22", "/org/bluez"}) EXPECT_EQ(encoded.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace vintrel
