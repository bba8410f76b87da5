#include "zip/pack_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace {
constexpr std::uint64_t WaitingBytesLimit = 1ULL << 30;

struct Slot {
  std::optional<PackedData> Data;
  std::exception_ptr Error;
  std::uint64_t HeldBytes = 0;
};

struct Pipeline {
  const std::vector<SourceItem>& Items;
  const PackSettings& Settings;
  std::vector<std::uint64_t> Memory;  // PackingMemory of each item
  std::vector<Slot> Slots;
  std::vector<bool> Started;
  std::mutex Lock;
  std::condition_variable Changed;
  std::size_t NextToPack = 0;  // the first item not yet started
  std::size_t NextToTake = 0;
  std::uint64_t HeldBytes = 0;
  std::uint64_t MemoryInUse = 0;
  bool Stopping = false;

  // An item may start when it is the one to take next, or when it is within the window and
  // what waits in memory is below the limit; and in either case when its encoder's memory fits
  // beside the encoders at work, or none is at work (they all end without waiting for anything).
  // The window is wide, so that the other threads go on while one packs a file that takes long
  // (an LZMA stream of a few megabytes takes seconds); a file packed in pieces holds a temporary
  // file while it waits, and starts only within a narrow one.
  bool MayStart(std::size_t index) const {
    const std::size_t window = (Items[index].Size > InMemoryLimit ? 4 : 64) * Settings.Jobs;
    const bool fits = MemoryInUse == 0 || MemoryInUse + Memory[index] <= EncoderMemoryLimit;
    return fits && (index == NextToTake || (index < NextToTake + window && HeldBytes < WaitingBytesLimit));
  }

  // The item to start next, or Items.size() when none may: the largest of the next few not yet
  // started, so that a file that takes long starts early and the others fill the time beside it
  // (the output keeps the items' order whatever the order of packing). Looks no further than the
  // first that may not start yet, so that none is passed over for long.
  std::size_t NextToStart() const {
    std::size_t best = Items.size();
    const std::size_t end = std::min(Items.size(), NextToPack + 4 * Settings.Jobs);
    for (std::size_t i = NextToPack; i < end; ++i) {
      if (Started[i]) continue;
      if (!MayStart(i)) break;
      if (best == Items.size() || Items[i].Size > Items[best].Size) best = i;
    }
    return best;
  }

  void Work() {
    for (;;) {
      std::size_t index = Items.size();
      {
        std::unique_lock guard(Lock);
        Changed.wait(guard, [&] {
          return Stopping || NextToPack >= Items.size() || (index = NextToStart()) < Items.size();
        });
        if (Stopping || NextToPack >= Items.size()) return;
        Started[index] = true;
        while (NextToPack < Items.size() && Started[NextToPack]) ++NextToPack;
        MemoryInUse += Memory[index];
      }
      Slot result;
      try {
        result.Data = PackFile(Items[index], Settings.Choice, Settings.SpillFolder);
        result.HeldBytes = result.Data->Data.size();
      } catch (...) {
        result.Error = std::current_exception();
      }
      std::lock_guard guard(Lock);
      MemoryInUse -= Memory[index];
      HeldBytes += result.HeldBytes;
      Slots[index] = std::move(result);
      Changed.notify_all();
    }
  }
};
}  // namespace

void PackInOrder(const std::vector<SourceItem>& items, const PackSettings& settings,
                 const std::function<void(std::size_t, PackedData&)>& take) {
  std::vector<std::uint64_t> memory;
  for (const SourceItem& item : items) memory.push_back(PackingMemory(item, settings.Choice));
  Pipeline pipeline{items, settings, std::move(memory), std::vector<Slot>(items.size()),
                    std::vector<bool>(items.size()), {}, {}, 0, 0, 0, 0, false};
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < std::max(1u, settings.Jobs); ++i) threads.emplace_back([&] { pipeline.Work(); });
  std::exception_ptr error;
  try {
    for (std::size_t index = 0; index < items.size(); ++index) {
      Slot slot;
      {
        std::unique_lock guard(pipeline.Lock);
        pipeline.Changed.wait(guard, [&] { return pipeline.Slots[index].Data || pipeline.Slots[index].Error; });
        slot = std::move(pipeline.Slots[index]);
        pipeline.HeldBytes -= slot.HeldBytes;
        pipeline.NextToTake = index + 1;
        pipeline.Changed.notify_all();
      }
      if (slot.Error) std::rethrow_exception(slot.Error);
      take(index, *slot.Data);
    }
  } catch (...) {
    error = std::current_exception();
  }
  {
    std::lock_guard guard(pipeline.Lock);
    pipeline.Stopping = true;
    pipeline.Changed.notify_all();
  }
  for (std::thread& thread : threads) thread.join();
  if (error) std::rethrow_exception(error);
}
