/*
 * Drives the parallel port through the ppdev device: the factory opens /dev/parport0 and claims
 * it. The port object then writes data and control bytes and reads the status byte by ioctl, and
 * it releases the claim and closes the device when destroyed.
 */
#include "platform/parallel_port.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tamiral {

namespace {

class PpdevPort : public ParallelPort {
 public:
  explicit PpdevPort(int fd) : fd_(fd) {}
  ~PpdevPort() override {
    ioctl(fd_, PPRELEASE);
    close(fd_);
  }
  void writeData(uint8_t value) override {
    unsigned char byte = value;
    ioctl(fd_, PPWDATA, &byte);
  }
  void writeControl(uint8_t value) override {
    unsigned char byte = value;
    ioctl(fd_, PPWCONTROL, &byte);
  }
  uint8_t readStatus() override {
    unsigned char byte = 0;
    ioctl(fd_, PPRSTATUS, &byte);
    return byte;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<ParallelPort> openSystemParallelPort() {
  int fd = open("/dev/parport0", O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // A device that opens but cannot be claimed is closed again and gives nullptr.
  if (ioctl(fd, PPCLAIM) != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<PpdevPort>(fd);
}

}  // namespace tamiral
