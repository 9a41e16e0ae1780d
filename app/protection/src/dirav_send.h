#pragma once

// One Dirav operation from a name; callers pass named values only, so that no temporary sits
// inside their co_await.

#include <diro/protection/dirav_client.h>

#include <memory>
#include <string>

namespace diro::protection::detail {

inline platform::Task<platform::Json> send(std::shared_ptr<DiroDiravClient> client, const char* name,
                                           DiroDiravTarget target, platform::Json payload,
                                           platform::CancellationToken stop = {}) {
  std::string operation = name;
  platform::Json reply =
      co_await client->request(std::move(operation), std::move(target), std::move(payload), std::move(stop));
  co_return reply;
}

}  // namespace diro::protection::detail
