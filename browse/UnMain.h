#pragma once
// The main window: who is logged in, the current subject, its topic and mock
// papers, the user's collected questions and exams, the subject's course
// videos, the skin choice and the banner strip.

#include "PageLogic.h"

#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TStatsPage;

namespace Ui {
class FrmMain;
}

class TFrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    // Paper rows keep the paper id (sub-item 1) here.
    static constexpr int PaperIdRole = Qt::UserRole;
    // Rows of the other pages keep what their actions need.
    static constexpr int QuestionIdRole = Qt::UserRole; // Lv3
    static constexpr int ExamIdRole = Qt::UserRole;     // Lv4
    static constexpr int CaptionRole = Qt::UserRole + 1; // Lv1/Lv2/Lv4: caption of the exam opened again
    static constexpr int LimitRole = Qt::UserRole + 2;   // Lv4: seconds allowed, 0 without a limit
    static constexpr int VideoFileRole = Qt::UserRole;   // Lv5: the file's name on the file server

    void FillPaperList(int kind);
    void SelectPage(int page);
    int CurrentPage() const;

    void btn1Click() { btnClick(1); }
    void btn2Click() { btnClick(2); }
    void btn3Click() { btnClick(3); }
    void btn4Click() { btnClick(4); }
    void btn5Click() { btnClick(5); }
    void btn6Click() { btnClick(6); }
    void BtnSubjectClick();
    void Lv1DblClick();
    void Lv2DblClick();
    // Page 3: collected questions.
    void Lv3DblClick();
    void BtnCollectPracticeClick();
    void BtnWrongPracticeClick();
    // The due questions of the wrong-answer book, lowest predicted recall first.
    void BtnReviewPracticeClick();
    void BtnCancelCollectClick();
    // Page 4: the user's exams.
    void Lv4DblClick();
    void Lv4ContextPopup(const QPoint& pos);
    void MnDeleteExamClick();
    // Page 5: course videos.
    void Lv5DblClick();
    void CboxSkinChange(int index);

    // Banner strip.
    QStringList BannerUrls;
    int BannerIndex = 0;
    void tmr1Timer(); // loads the banners once
    void tmr2Timer(); // rotation
    void btnPrvImgClick();
    void btnNextImgClick();
    QTimer* tmr1 = nullptr;
    QTimer* tmr2 = nullptr;
    static QString BannerFile(int n);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void btnClick(int n);
    void openPaper(QTreeWidget* list);
    // Asks a mock paper's conditions: false when cancelled.
    bool chooseExamMode(bool* examMode);
    void fillCollects();
    void fillExams();
    // "状态" of each paper in a paper list, from the user's exams of the subject.
    void showPaperStates(QTreeWidget* list, int column);
    QHash<int, PageLogic::TPaperState> m_paperStates; // by paper id
    void fillVideos();
    void fillStats();
    void startPractice(int kind);
    void openExam(int examId, const QString& caption, const QString& name, int limitSeconds);
    void storeSubject();
    void setSubjectTitle();
    bool showBanner(int n);

    std::unique_ptr<Ui::FrmMain> ui;
    QComboBox* CboxSkin = nullptr;
    QLabel* LBUserTel = nullptr;
    // "今日待复习 {n} 题" on the status line and on page 3; hidden without a subject.
    QLabel* LBReviewDueStatus = nullptr;
    void updateReviewDue();
    void showReviewDue(int count);
    TStatsPage* m_stats = nullptr; // page 6, made at first use
};
