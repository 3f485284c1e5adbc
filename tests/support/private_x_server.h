#pragma once

#include <QProcess>
#include <QSize>

#include <memory>
#include <string>

namespace inkvale::test {

// An X server of a test's own (Xvfb on the first free display from :140), for what only a real
// server tells: grabs, window trees, pixmaps. Empty display() when there is no Xvfb.
class PrivateXServer {
public:
    explicit PrivateXServer(QSize screen = QSize(640, 480));
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& display() const { return m_display; }

private:
    std::unique_ptr<QProcess> m_server;
    std::string m_display;
};

} // namespace inkvale::test
