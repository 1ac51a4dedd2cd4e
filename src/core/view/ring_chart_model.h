#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The sections of a ring chart (RingChart.qml), one row each, in the order they follow one
// another clockwise from twelve o'clock, each taking a share of the circle in proportion to
// its value. A section also carries what a legend beside the chart shows of it.
//
// Angles are in degrees as Qt Quick's arcs take them: 0 at three o'clock, growing clockwise.
class RingChartModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A screen's state fills the sections")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    struct Section
    {
        double value = 0;
        QColor color;
        QString label; // written inside the section
        QString name; // for a legend
        QString valueText; // for a legend

        bool operator==(const Section &) const = default;
    };

    enum Role
    {
        StartAngleRole = Qt::UserRole + 1,
        SweepAngleRole,
        ColorRole,
        LabelRole,
        NameRole,
        ValueTextRole,
    };

    // Where the first section starts: twelve o'clock.
    static constexpr double firstAngle = -90;

    using QAbstractListModel::QAbstractListModel;

    // Rows that stay are changed in place, so that a chart can animate them.
    void setSections(QList<Section> sections);
    const QList<Section> &sections() const { return m_sections; }

    double startAngle(int row) const { return m_startAngles.at(row); }
    double sweepAngle(int row) const { return m_sweepAngles.at(row); }

    // The section under a point given relative to the ring's centre (y downwards), or -1 for
    // none: outside the ring, in its free centre, or in the gap between two sections. The
    // touched section reaches out to touchedRadius, the others to radius.
    Q_INVOKABLE int sectionAt(qreal x, qreal y, qreal innerRadius, qreal radius, qreal touchedRadius, int touchedIndex,
                              qreal gap) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Section> m_sections;
    QList<double> m_startAngles;
    QList<double> m_sweepAngles;
};
