#include "core/view/ring_chart_model.h"

#include <QtMath>

#include <cmath>

void RingChartModel::setSections(QList<Section> sections)
{
    double total = 0;
    for (const Section &section : sections)
        total += qMax(0.0, section.value);
    QList<double> starts;
    QList<double> sweeps;
    double angle = firstAngle;
    for (const Section &section : sections) {
        const double sweep = total > 0 ? 360 * qMax(0.0, section.value) / total : 0;
        starts.append(angle);
        sweeps.append(sweep);
        angle += sweep;
    }

    const bool countChanges = sections.size() != m_sections.size();
    const qsizetype kept = qMin(m_sections.size(), sections.size());
    if (sections.size() < m_sections.size()) {
        beginRemoveRows({}, int(kept), int(m_sections.size() - 1));
        m_sections.resize(kept);
        m_startAngles.resize(kept);
        m_sweepAngles.resize(kept);
        endRemoveRows();
    }
    for (qsizetype row = 0; row < kept; ++row) {
        if (m_sections.at(row) == sections.at(row) && m_startAngles.at(row) == starts.at(row) &&
            m_sweepAngles.at(row) == sweeps.at(row))
            continue;
        m_sections[row] = sections.at(row);
        m_startAngles[row] = starts.at(row);
        m_sweepAngles[row] = sweeps.at(row);
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed);
    }
    if (sections.size() > kept) {
        beginInsertRows({}, int(kept), int(sections.size() - 1));
        m_sections = std::move(sections);
        m_startAngles = std::move(starts);
        m_sweepAngles = std::move(sweeps);
        endInsertRows();
    }
    if (countChanges)
        Q_EMIT countChanged();
}

int RingChartModel::sectionAt(qreal x, qreal y, qreal innerRadius, qreal radius, qreal touchedRadius, int touchedIndex,
                              qreal gap) const
{
    const qreal distance = std::hypot(x, y);
    if (distance < innerRadius || m_sections.isEmpty())
        return -1;
    // Clockwise from three o'clock, from the first section's start on.
    qreal angle = qRadiansToDegrees(std::atan2(y, x)) - firstAngle;
    angle = std::fmod(angle + 720, 360.0);
    for (int row = 0; row < m_sections.size(); ++row) {
        const qreal start = m_startAngles.at(row) - firstAngle;
        const qreal sweep = m_sweepAngles.at(row);
        if (angle < start || angle >= start + sweep)
            continue;
        const qreal outer = row == touchedIndex ? touchedRadius : radius;
        if (distance > outer)
            return -1;
        // The gap runs along both edges of a section, gap / 2 wide on each side; a lone
        // section is a whole ring without edges.
        if (m_sections.size() > 1) {
            const qreal fromEdge = qMin(angle - start, start + sweep - angle);
            if (distance * std::sin(qDegreesToRadians(qMin(fromEdge, qreal(90)))) < gap / 2)
                return -1;
        }
        return row;
    }
    return -1;
}

int RingChartModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sections.size());
}

QVariant RingChartModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_sections.size())
        return {};
    const Section &section = m_sections.at(index.row());
    switch (role) {
    case StartAngleRole:
        return m_startAngles.at(index.row());
    case SweepAngleRole:
        return m_sweepAngles.at(index.row());
    case ColorRole:
        return section.color;
    case LabelRole:
        return section.label;
    case NameRole:
        return section.name;
    case ValueTextRole:
        return section.valueText;
    default:
        return {};
    }
}

QHash<int, QByteArray> RingChartModel::roleNames() const
{
    return {
        {StartAngleRole, "startAngle"},
        {SweepAngleRole, "sweepAngle"},
        {ColorRole, "sectionColor"},
        {LabelRole, "label"},
        {NameRole, "name"},
        {ValueTextRole, "valueText"},
    };
}
