#include "Platform/Preferences/Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace vintrel {

namespace {

// QSettings turns numbers into text in its files, so each value is kept as a
// one-element JSON array, which keeps its type and needs no locale.
QString encodedPreference(const QVariant& value) {
    const QJsonArray array{QJsonValue::fromVariant(value)};
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QVariant decodedPreference(const QVariant& stored) {
    if (!stored.isValid()) return {};
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
    if (!document.isArray() || document.array().size() != 1) return {};
    const QJsonValue value = document.array().first();
    if (value.isNull() || value.isUndefined()) return {};
    return value.toVariant();
}

}  // namespace

Preferences::Preferences(QObject* parent) : QObject(parent), settings_(std::make_unique<QSettings>()) {}

Preferences::Preferences(const QString& path, QObject* parent)
    : QObject(parent), settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

Preferences::~Preferences() = default;

QVariant Preferences::value(const QString& key) const { return decodedPreference(settings_->value(key)); }

void Preferences::setValue(const QString& key, const QVariant& value) {
    const QVariant previous = this->value(key);
    if (!value.isValid() || value.isNull()) {
        if (!previous.isValid()) return;
        settings_->remove(key);
    } else {
        const QString encoded = encodedPreference(value);
        if (previous.isValid() && encodedPreference(previous) == encoded) return;
        settings_->setValue(key, encoded);
    }
    settings_->sync();
    emit changed(key);
}

std::optional<std::string> Preferences::text(const QString& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    return stored.toString().toStdString();
}

std::optional<double> Preferences::number(const QString& key) const {
    const QVariant stored = value(key);
    const int type = stored.typeId();
    if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int) return std::nullopt;
    return stored.toDouble();
}

}  // namespace vintrel
