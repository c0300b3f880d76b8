// The request objects: `reqParam` owns one driver record and sends it to a
// device with the trace; `InfoMsgHandler` sizes replies, asks row counts
// and reads whole tables, in chunks where one answer would be too long.
// The information classes are in info_queries.h, the configuration
// requests in enabler.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include "dai/dai_api.h"

class reqParam {
 public:
  reqParam(HANDLE device, std::uint16_t primitive, std::uint16_t type, std::uint8_t link,
           std::uint8_t unit, std::uint16_t size, std::uint16_t sizeInOut,
           std::uint16_t row_marker, std::uint16_t nrows, std::uint16_t resp_status);
  reqParam(const reqParam&) = delete;
  reqParam& operator=(const reqParam&) = delete;
  ~reqParam();

  // Makes room for n bytes (the buffer only grows; a new one is zeroed and
  // does not keep the old bytes); the data then start after 16 bytes.
  void reserve(std::uint16_t n);
  // Presets resp_status, traces, sends the record, traces the answer;
  // answers 0 or -1.
  int send();

  req_param_t* header() const { return header_; }
  std::uint8_t* record() const { return buffer_.get(); }
  // The first body byte.
  std::uint8_t* data() const { return data_; }
  std::uint16_t headerSize() const { return headerSize_; }
  std::uint16_t capacity() const { return capacity_; }
  HANDLE device() const { return device_; }
  int lastResult() const { return lastResult_; }
  // What the driver made of the last send: the send result when the call
  // failed, else the driver's resp_status (0 done).
  int driverResult() const { return lastResult_ != 0 ? lastResult_ : header_->resp_status; }
  void setLinkUnit(std::uint8_t link, std::uint8_t unit);

  // The rows of rowSize bytes the last answer holds: as many as it counts,
  // and never more than its record has room for.
  std::size_t rowsHeld(std::size_t rowSize) const;
  // Those rows as records of their type.
  template <class Row>
  std::vector<Row> rowsAs() const {
    std::vector<Row> rows(rowsHeld(sizeof(Row)));
    if (!rows.empty()) std::memcpy(rows.data(), data_, rows.size() * sizeof(Row));
    return rows;
  }

 protected:
  // The body starts after n header bytes.
  void setHeaderSize(std::uint16_t n);
  // Grows to n bytes keeping everything the record held.
  void growKeeping(std::uint16_t n);

 private:
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::uint16_t capacity_ = 0;
  HANDLE device_;
  int lastResult_ = 0;
  std::uint8_t* data_ = nullptr;
  std::uint16_t headerSize_ = sizeof(req_param_t);
  req_param_t* header_ = nullptr;
};

// A driver table as the table read sees it.
struct DriverTable {
  std::uint16_t type;       // the table
  std::uint16_t countType;  // the request that counts its rows
  std::uint16_t rowSize;
  const char* name;       // the name line
  bool chunked;           // else always one request of all rows
};

class InfoMsgHandler : public reqParam {
 public:
  using reqParam::reqParam;
  virtual ~InfoMsgHandler() = default;

  // A reply of n body bytes; keeps the header.
  virtual void setDataSize(std::uint16_t n);
  // The row count of the table whose row-count type this is; 0 when the
  // send fails.
  virtual std::uint16_t getNRows(std::uint16_t type);

  // All rows (null when there are none or the read fails); the rows are
  // counted in the answer's nrows.
  std::uint8_t* readTable(const DriverTable& table);
  // count rows from firstRow, without the row-count request.
  std::uint8_t* readTable(const DriverTable& table, std::uint16_t firstRow, std::uint16_t count);

 protected:
  // One query: type, reply size, name line, send; the data or null.
  std::uint8_t* query(std::uint16_t type, std::uint16_t size, const char* name);

 private:
  std::uint8_t* readRows(const DriverTable& table, std::size_t n);
};
