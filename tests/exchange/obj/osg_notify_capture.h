#pragma once
// Catches what OpenSceneGraph reports through osg::notify while a test runs, so that nothing reaches
// the test output and a test can check the messages.

#include <string>
#include <utility>
#include <vector>

#include <osg/Notify>
#include <osg/ref_ptr>

namespace Tavrin::Testing {

// Installs itself as OpenSceneGraph's notify handler with every level up to WARN reported, and puts
// the previous handler and level back when it goes.
class OsgNotifyCapture {
 public:
  OsgNotifyCapture() : previousHandler_(osg::getNotifyHandler()), previousLevel_(osg::getNotifyLevel()) {
    osg::setNotifyLevel(osg::WARN);
    osg::setNotifyHandler(handler_.get());
  }
  ~OsgNotifyCapture() {
    osg::setNotifyHandler(previousHandler_.get());
    osg::setNotifyLevel(previousLevel_);
  }
  OsgNotifyCapture(const OsgNotifyCapture&) = delete;
  OsgNotifyCapture& operator=(const OsgNotifyCapture&) = delete;

  // Every message so far with its severity, in order.
  const std::vector<std::pair<osg::NotifySeverity, std::string>>& Messages() const { return handler_->messages; }

 private:
  struct Handler : osg::NotifyHandler {
    // osg::notify flushes its stream when the severity changes, which hands over empty texts.
    void notify(osg::NotifySeverity severity, const char* message) override {
      if (message && *message) messages.emplace_back(severity, message);
    }
    std::vector<std::pair<osg::NotifySeverity, std::string>> messages;
  };

  osg::ref_ptr<Handler> handler_ = new Handler;
  osg::ref_ptr<osg::NotifyHandler> previousHandler_;
  osg::NotifySeverity previousLevel_;
};

}  // namespace Tavrin::Testing
