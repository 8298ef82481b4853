/*
 * Sends Qt's messages to the transcript in two stages: until the flush they are queued, and
 * afterwards the handler writes them at once. The queue and the flag that switches between the
 * stages are function-local statics, made at first use. The handler and the flush share them.
 */
#include "programs/setup/qtmessages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "automation/transcript.h"

namespace {

struct TQtMessage {
  std::string Type;
  std::string Text;
};

// Held back until the transcript opens, so that the start-up's messages are in it too.
std::vector<TQtMessage>& Early() {
  static std::vector<TQtMessage> messages;
  return messages;
}
bool& Flushed() {
  static bool flushed = false;
  return flushed;
}

const char* TypeName(QtMsgType type) {
  switch (type) {
    case QtDebugMsg:
      return "debug";
    case QtInfoMsg:
      return "info";
    case QtWarningMsg:
      return "warning";
    case QtCriticalMsg:
      return "critical";
    case QtFatalMsg:
      return "fatal";
  }
  return "unknown";
}

void Write(const TQtMessage& m) {
  nlohmann::ordered_json e;
  e["event"] = "qt";
  e["type"] = m.Type;
  e["text"] = m.Text;
  automation::RecordEvent(e);
}

void Handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
  const TQtMessage m{TypeName(type), text.toStdString()};
  if (type == QtFatalMsg) std::fprintf(stderr, "setup: Qt: %s\n", m.Text.c_str());
  if (Flushed())
    Write(m);
  else
    Early().push_back(m);
}

}  // namespace

void RouteQtMessagesToTranscript() {
  qInstallMessageHandler(Handle);
}

void FlushEarlyQtMessages() {
  // Set before the loop, so that a message raised while the queue is written goes straight out and
  // does not grow the vector being walked.
  Flushed() = true;
  for (const TQtMessage& m : Early())
    Write(m);
  Early().clear();
}
