#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <string>

namespace vintrel {

// The console's preferences, one value per key, kept in a QSettings file.
// Every writer, the screens included, goes through here, so that every
// change reaches observers: `changed` names the key (QSettings itself tells
// no one). A value reads back as absent or exactly as it was stored, with its
// type: a number stays a number and a text a text, whatever the locale.
class Preferences final : public QObject {
    Q_OBJECT

public:
    // The user's own settings file of the application.
    explicit Preferences(QObject* parent = nullptr);
    // A settings file of its own (tests, a data folder of its own).
    explicit Preferences(const QString& path, QObject* parent = nullptr);
    ~Preferences() override;

    // Invalid when the key holds nothing.
    Q_INVOKABLE QVariant value(const QString& key) const;
    // Stores the value (an invalid one removes the key) and tells observers
    // when it differs from what was stored.
    Q_INVOKABLE void setValue(const QString& key, const QVariant& value);
    Q_INVOKABLE void remove(const QString& key) { setValue(key, QVariant()); }

    // The stored text, or none when the key is absent or holds no text.
    std::optional<std::string> text(const QString& key) const;
    // The stored number, or none when the key is absent or holds no number.
    std::optional<double> number(const QString& key) const;

signals:
    void changed(const QString& key);

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace vintrel
