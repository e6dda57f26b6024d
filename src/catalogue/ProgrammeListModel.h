#pragma once
#include <QAbstractTableModel>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace quorvi {

// One programme: one anchor of a catalogue page.
struct CatalogueEntry {
    QString name;  // the anchor's text, untouched
    QString link;  // the anchor's target, untouched
    // The address of the user's channel list the programme is from (given by
    // the link column under kChannelListRole); empty for the pages' anchors.
    QString channelList{};
};

// The rows of one programme list: column 0 the 1-based ordinal, column 1 the
// name (titled "节目列表"), column 2 the play link. The list has no columns
// until its first fill. Rows are held once; cells are made when asked for.
//
// A fill never holds the window's thread for long: a list of up to
// kChunkRows programmes is shown at once (one reset), a longer one starts
// with its first kChunkRows rows and gets the rest appended in order, one
// step per pass of the event loop, each step as many rows as are in already
// (the view's relayout after a step costs the same for any step size). `filled` comes when
// every row is in; a new fill (or clear) replaces one still under way.
// Views, searches and readers see the rows appended so far.
class ProgrammeListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { OrdinalColumn = 0, NameColumn = 1, LinkColumn = 2, ColumnCount = 3 };
    // The column a feature of the window may add after the link (a channel's
    // current programme); a fill removes it.
    static constexpr int ExtraColumn = ColumnCount;
    // Rows per step: a step of a long fill keeps the window's thread busy for
    // a few milliseconds, the view's relayout included.
    static constexpr int kChunkRows = 4000;

    explicit ProgrammeListModel(QObject* parent = nullptr);

    // Removes every row and column, then holds the three columns and `entries`.
    // `loadOptions`, by row (or empty): player options for that programme's
    // load only (a channel list's referrer or user agent), given by the link
    // column under kLoadOptionsRole; the publisher's pages have none.
    void fill(std::vector<CatalogueEntry> entries, std::vector<QVariantMap> loadOptions = {});
    // True while a long fill is still appending rows.
    bool isFilling() const { return shown_ < entries_.size(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Adds (or renews) the extra column: its title, its texts by row and the
    // names the status texts show by row (kStatusNameRole; an empty one: the
    // row's name). Rows beyond the vectors have empty texts.
    void setExtraColumn(const QString& title, std::vector<QString> texts,
                        std::vector<QString> statusNames);
    bool hasExtraColumn() const { return hasExtra_; }
    // The name column's tooltips by row, the program's own texts (a channel's
    // "(3 条线路)"); an empty one: none. A fill clears them.
    void setRowTips(std::vector<QString> tips);
    // The name column's picture by row (a channel's logo), asked for only
    // while the row is being shown; a null one: none. A fill clears it.
    using RowPicture = std::function<QImage(int row)>;
    void setRowPictures(RowPicture picture);
    // The picture of `row` can be had now.
    void pictureChanged(int row);

    // Cell text by 0-based row and column; empty outside the rows shown.
    QString text(int row, int column) const;
    // Every programme of the last fill, also those not appended yet.
    const std::vector<CatalogueEntry>& entries() const { return entries_; }

    // The timer that paces a long fill (its handler is `appendChunk`).
    QTimer& chunkTimer() { return chunkTimer_; }
    // One step of a long fill: the next rows appended (as many as are in,
    // kChunkRows at least).
    void appendChunk();

  signals:
    // Every row of the last fill is in.
    void filled();

  private:
    std::vector<CatalogueEntry> entries_;
    std::vector<QVariantMap> loadOptions_;
    size_t shown_ = 0;  // rows the views know of: entries_[0, shown_)
    bool hasColumns_ = false;
    bool hasExtra_ = false;
    QString extraTitle_;
    std::vector<QString> extraTexts_;
    std::vector<QString> statusNames_;
    std::vector<QString> tips_;
    RowPicture picture_;
    QTimer chunkTimer_;
};

}  // namespace quorvi
