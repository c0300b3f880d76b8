// The request objects' record handling, send with trace, reply sizing, row
// counts and the table read.
// Divisions: reqParam; InfoMsgHandler; table read.
#include "applet/driver/req_param.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dai/dai_records.h"
#include "applet/driver/req_trace.h"
#include "applet/base/applet_log.h"
#include "applet/base/globals.h"

// ---------------------------------------------------------------- reqParam

reqParam::reqParam(HANDLE device, std::uint16_t primitive, std::uint16_t type, std::uint8_t link,
                   std::uint8_t unit, std::uint16_t size, std::uint16_t sizeInOut,
                   std::uint16_t row_marker, std::uint16_t nrows, std::uint16_t resp_status)
    : device_(device) {
  reserve(std::max<std::uint16_t>(size, sizeof(req_param_t)));
  *header_ = req_param_t{primitive, type, link, unit, size, sizeInOut, row_marker, nrows,
                         resp_status};
}

reqParam::~reqParam() = default;

void reqParam::reserve(std::uint16_t n) {
  if (capacity_ < n) {
    // Zeroed, so no byte the record never set reaches the driver.
    buffer_ = std::make_unique<std::uint8_t[]>(n);
    capacity_ = n;
    header_ = reinterpret_cast<req_param_t*>(buffer_.get());
  }
  setHeaderSize(sizeof(req_param_t));
}

void reqParam::setHeaderSize(std::uint16_t n) {
  headerSize_ = n;
  data_ = buffer_.get() + n;
}

void reqParam::growKeeping(std::uint16_t n) {
  if (capacity_ >= n) return;
  auto bigger = std::make_unique<std::uint8_t[]>(n);
  std::memcpy(bigger.get(), buffer_.get(), capacity_);
  buffer_ = std::move(bigger);
  capacity_ = n;
  header_ = reinterpret_cast<req_param_t*>(buffer_.get());
  data_ = buffer_.get() + headerSize_;
}

void reqParam::setLinkUnit(std::uint8_t link, std::uint8_t unit) {
  header_->link = link;
  header_->unit = unit;
}

namespace {
// The trace of one direction: the header line, and the input bytes behind
// the record's own header, never past the record's end.
void traceRecord(const char* arrow, const reqParam& r) {
  const req_param_t& h = *r.header();
  appletLog << arrow;
  printReqHeader(appletLog, h);
  appletLog << std::endl;
  const std::size_t input = std::min<std::size_t>({h.sizeInOut, h.size, r.capacity()});
  if (h.sizeInOut > sizeof(req_param_t) && input > r.headerSize()) {
    printHexDump(appletLog, r.data(), input - r.headerSize());
    appletLog << std::endl;
  }
}
}  // namespace

int reqParam::send() {
  header_->resp_status = REQ_NOT_SERVICED;
  // The device writes up to `size` bytes back; never more than we hold.
  header_->size = std::min(header_->size, capacity_);
  if (traceDaiCalls) traceRecord("-> ", *this);
  lastResult_ = dai_req(device_, buffer_.get(), nullptr);
  if (traceDaiCalls) traceRecord("<- ", *this);
  return lastResult_;
}

std::size_t reqParam::rowsHeld(std::size_t rowSize) const {
  const std::size_t record = std::min<std::size_t>(header_->size, capacity_);
  const std::size_t body = record > headerSize_ ? record - headerSize_ : 0;
  return std::min<std::size_t>(header_->nrows, body / rowSize);
}

// ---------------------------------------------------------- InfoMsgHandler

void InfoMsgHandler::setDataSize(std::uint16_t n) {
  n = std::min<std::uint16_t>(n, DAI_MAX_RECORD - sizeof(req_param_t));
  header()->size = static_cast<std::uint16_t>(n + sizeof(req_param_t));
  header()->sizeInOut = sizeof(req_param_t);
  req_param_t saved = *header();
  reserve(static_cast<std::uint16_t>(n + sizeof(req_param_t)));
  *header() = saved;
}

std::uint16_t InfoMsgHandler::getNRows(std::uint16_t type) {
  header()->type = type;
  header()->nrows = 0;
  appletLog << "GET_NROWS" << std::endl;
  setDataSize(0);
  send();
  return header()->nrows;
}

std::uint8_t* InfoMsgHandler::query(std::uint16_t type, std::uint16_t size, const char* name) {
  header()->type = type;
  setDataSize(size);
  appletLog << name << std::endl;
  return send() == 0 ? data() : nullptr;
}

// -------------------------------------------------------------- table read

std::uint8_t* InfoMsgHandler::readTable(const DriverTable& table) {
  header()->row_marker = 1;
  const std::uint16_t n = getNRows(table.countType);
  if (n == 0) return nullptr;
  return readRows(table, n);
}

std::uint8_t* InfoMsgHandler::readTable(const DriverTable& table, std::uint16_t firstRow,
                                        std::uint16_t count) {
  header()->row_marker = firstRow;
  header()->nrows = count;
  return readRows(table, count);
}

std::uint8_t* InfoMsgHandler::readRows(const DriverTable& table, std::size_t n) {
  const std::size_t R = table.rowSize;
  // The gathered rows must fit one record.
  const std::size_t most = (DAI_MAX_RECORD - sizeof(req_param_t)) / R;
  if (n > most) {
    // Cut, but not without a sign.
    appletLog << "*** " << table.name << ": the driver has " << n << " rows, " << most << " are read ***"
              << std::endl;
    n = most;
    header()->nrows = std::min<std::uint16_t>(header()->nrows, static_cast<std::uint16_t>(n));
  }
  header()->type = table.type;

  if (!table.chunked || n * R <= DAI_CHUNK_BYTES) {
    setDataSize(static_cast<std::uint16_t>(n * R));
    appletLog << table.name << std::endl;
    if (send() != 0) return nullptr;
    // The answer holds no more than was asked for and the record has room
    // for, whatever the driver put into the header.
    req_param_t* h = header();
    const std::uint16_t asked = static_cast<std::uint16_t>(headerSize() + n * R);
    h->size = std::clamp(h->size, headerSize(), asked);
    const std::size_t held = (h->size - headerSize()) / R;
    h->nrows = static_cast<std::uint16_t>(std::min<std::size_t>({h->nrows, n, held}));
    return data();
  }

  std::vector<std::uint8_t> scratch(n * R);
  const std::size_t k = DAI_CHUNK_BYTES / R;
  header()->nrows = static_cast<std::uint16_t>(k);
  setDataSize(static_cast<std::uint16_t>(k * R));

  std::size_t i = 0;
  for (std::size_t asked = 0; asked < n; asked += k) {
    appletLog << "Incr " << table.name << std::endl;
    if (send() != 0) continue;  // a failed pass loses only its own rows
    // No more rows than the answer holds, its record has room for, or the
    // table was counted with.
    const std::size_t answered = std::min<std::size_t>(header()->nrows, k);
    for (std::size_t j = 0; j < answered && i < n; ++j, ++i) {
      std::memcpy(&scratch[i * R], data() + j * R, R);
    }
  }
  if (header()->resp_status != DAI_SUCCESS) return nullptr;

  setDataSize(static_cast<std::uint16_t>(i * R));
  if (i > 0) std::memcpy(data(), scratch.data(), i * R);
  header()->nrows = static_cast<std::uint16_t>(i);
  return data();
}
