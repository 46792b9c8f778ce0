/*
 * Runs the account store's calls one after another. A call waits for its turn in acquire(), awaits
 * the store, and passes the turn on in release(). Store exceptions are caught first, because a
 * skipped release() would leave the later calls waiting forever. The shared_ptr parameter lives in
 * the coroutine's frame and keeps the queue alive meanwhile.
 */
#include "VintrelRemote/App/Account/AccountKeychain.h"

namespace vintrel {

QCoro::Task<> AccountKeychain::acquire() {
    if (!busy_) {
        busy_ = true;
        co_return;
    }
    OneShotGate<bool> turn;
    waiting_.push_back(turn);
    co_await turn;
}

void AccountKeychain::release() {
    if (waiting_.empty()) {
        busy_ = false;
        return;
    }
    // busy_ stays true during the handover, so a newcomer cannot slip in ahead of the queue. The
    // gate is popped before it opens, as the resumed call may reach release() itself.
    OneShotGate<bool> next = waiting_.front();
    waiting_.pop_front();
    next.open(true);
}

QCoro::Task<std::optional<AccountState>> AccountKeychain::load(std::shared_ptr<AccountKeychain> self) {
    co_await self->acquire();
    std::optional<AccountState> state;
    std::exception_ptr failure;
    try {
        state = co_await self->store_.load();
    } catch (...) {
        // Kept rather than rethrown here, so the turn is passed on first.
        failure = std::current_exception();
    }
    self->release();
    if (failure) std::rethrow_exception(failure);
    co_return state;
}

QCoro::Task<std::vector<AccountState>> AccountKeychain::loadAll(std::shared_ptr<AccountKeychain> self) {
    co_await self->acquire();
    std::vector<AccountState> states;
    try {
        states = co_await self->store_.loadAll();
    } catch (...) {
    }
    self->release();
    co_return states;
}

QCoro::Task<> AccountKeychain::save(std::shared_ptr<AccountKeychain> self, AccountState state) {
    co_await self->acquire();
    try {
        co_await self->store_.save(state);
    } catch (...) {
    }
    self->release();
}

QCoro::Task<> AccountKeychain::removeCurrent(std::shared_ptr<AccountKeychain> self) {
    co_await self->acquire();
    try {
        co_await self->store_.remove();
    } catch (...) {
    }
    self->release();
}

QCoro::Task<> AccountKeychain::remove(std::shared_ptr<AccountKeychain> self, std::string userID) {
    co_await self->acquire();
    try {
        co_await self->store_.remove(userID);
    } catch (...) {
    }
    self->release();
}

}  // namespace vintrel
