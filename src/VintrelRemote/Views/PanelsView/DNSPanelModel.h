#pragma once

#include "OnDemandPanelModel.h"
#include "DNSServerRows.h"

namespace vintrel {

// The DNS panel: the resolver configuration with a test of each server in
// use, and the local overrides explained for the name being tested.
class DNSPanelModel : public OnDemandPanelModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString defaultTestName READ defaultTestName CONSTANT)
    Q_PROPERTY(QString testName READ testName WRITE setTestName NOTIFY testNameChanged)
    Q_PROPERTY(bool hasConfiguration READ hasConfiguration NOTIFY changed)
    Q_PROPERTY(bool canTest READ canTest NOTIFY changed)
    Q_PROPERTY(bool canTestAll READ canTestAll NOTIFY changed)
    Q_PROPERTY(QVariantMap noServers READ noServers NOTIFY changed)
    Q_PROPERTY(QString serverInterface READ serverInterface NOTIFY changed)
    Q_PROPERTY(QVariantList servers READ servers NOTIFY changed)
    Q_PROPERTY(vintrel::DNSServerRows* serverRows READ serverRows CONSTANT)
    Q_PROPERTY(QVariantList domains READ domains NOTIFY changed)
    Q_PROPERTY(QString overridesLook READ overridesLook NOTIFY changed)
    Q_PROPERTY(QString overridesFailure READ overridesFailure NOTIFY changed)
    Q_PROPERTY(QString overridesNote READ overridesNote NOTIFY changed)
    Q_PROPERTY(QVariantList explanations READ explanations NOTIFY explanationsChanged)
    Q_PROPERTY(QString noOverrides READ noOverrides NOTIFY changed)
    Q_PROPERTY(QVariantList overrideRows READ overrideRows NOTIFY changed)
public:
    explicit DNSPanelModel(QObject* parent = nullptr);
    static constexpr std::string_view defaultName = "example.com";

    QString defaultTestName() const;
    QString testName() const { return testName_; }
    void setTestName(const QString& name);
    bool hasConfiguration() const;
    bool canTest() const;
    bool canTestAll() const;
    // The warning headline when the Mac uses no server; empty otherwise.
    QVariantMap noServers() const;
    QString serverInterface() const;
    // Each server in use with its last test's look.
    QVariantList servers() const;
    // The same, for the rows on screen: a server keeps its row while it stays in use.
    DNSServerRows* serverRows() { return &serverRows_; }
    QVariantList domains() const;
    // "card", "failed" or "nothing".
    QString overridesLook() const;
    QString overridesFailure() const;
    QString overridesNote() const;
    QVariantList explanations() const;
    QString noOverrides() const;
    QVariantList overrideRows() const;

    // The overrides' own "Try again".
    Q_INVOKABLE void retryOverrides();
    Q_INVOKABLE void test(const QString& server);
    Q_INVOKABLE void testAll();

signals:
    void testNameChanged();
    void explanationsChanged();

protected:
    void followLoads(MacSession& session) override;
    OnDemandStatus status() const override;
    void opening(MacSession& session) override;
    void reloading(MacSession& session) override;

private:
    DNSServerRows serverRows_;
    QString testName_ = QString::fromUtf8(defaultName.data(), static_cast<qsizetype>(defaultName.size()));
};

}  // namespace vintrel
