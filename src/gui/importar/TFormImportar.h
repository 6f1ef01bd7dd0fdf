#pragma once
// Importación de movimientos del banco: fichero (Norma 43, OFX, QIF o CSV,
// reconocido por su contenido), contabilidad y cuenta de destino, rejilla de los
// movimientos con su estado, su tipo y la clase y grupo propuestos, y grabación
// de los marcados en una sola transacción. También deshace la última importación.
#include <QAbstractTableModel>
#include <QList>

#include "core/importar/Importacion.h"
#include "gui/comun/tFormBase.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace velquin {

// Filas de la importación para la rejilla (la casilla de la primera columna marca).
class tModeloImportacion : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Columna { ColImportar, ColFecha, ColConcepto, ColImporte, ColTipo, ColClase, ColGrupo, ColEstado, NumColumnas };
    explicit tModeloImportacion(QObject *padre = nullptr);
    void Fijar(QList<tFilaImportacion> filas);
    const QList<tFilaImportacion> &Filas() const { return m_filas; }
    QList<tFilaImportacion> &Filas() { return m_filas; }
    void FijarNombres(QHash<qint64, QString> clases, QHash<qint64, QString> grupos);
    void Cambiadas(int primera, int ultima);

    int rowCount(const QModelIndex &padre = {}) const override;
    int columnCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &i, int rol) const override;
    QVariant headerData(int seccion, Qt::Orientation o, int rol) const override;
    Qt::ItemFlags flags(const QModelIndex &i) const override;
    bool setData(const QModelIndex &i, const QVariant &valor, int rol) override;

Q_SIGNALS:
    void MarcasCambiadas();

private:
    QList<tFilaImportacion> m_filas;
    QHash<qint64, QString> m_clases, m_grupos;
    QString m_patron;
};

// Lo que hizo la ventana, para que el diario se coloque.
struct tResultadoImportar {
    bool importado = false;
    bool deshecho = false;
    qint64 conta = 0;
    qint64 cuenta = 0;
    qint64 ultimoApunte = 0; // el último apunte grabado (0 si ninguno)
};

class TFormImportar : public tFormBase {
    Q_OBJECT
public:
    static constexpr int kAyuda = 3225;
    // conta y cuenta por omisión: las de los filtros del diario (-1 sin filtro).
    TFormImportar(qint64 conta, qint64 cuenta, QWidget *padre = nullptr);
    ~TFormImportar() override;

    // Lee un fichero como si se hubiera elegido (las pruebas y la línea de órdenes lo usan).
    bool AbrirFichero(const QString &ruta);
    const tResultadoImportar &Resultado() const { return m_resultado; }
    tModeloImportacion *Modelo() const { return m_modelo; }

public Q_SLOTS:
    void BtnFicheroClick();
    void BtnAsignarClick();
    void BtnImportarClick();
    void BtnDeshacerClick();
    void BtnReglasClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *objeto, QEvent *e) override;

private:
    // Piezas de la ventana, creadas en el orden del tabulador.
    QGridLayout *CrearOrigen();
    QGroupBox *CrearDisposicionCsv();
    void CrearRejilla();
    QHBoxLayout *CrearAsignar();
    QHBoxLayout *CrearBotones();
    void Conectar();
    void CargarListas();
    void CargarGrupos(QComboBox *combo, qint64 clase);
    void LeerDeNuevo();   // vuelve a leer el fichero (disposición CSV cambiada)
    void Preparar();      // filas de la cuenta del fichero elegida
    void MostrarDisposicionCsv();
    tDisposicionCsv DisposicionElegida() const;
    void ActualizarResumen();
    void ActualizarDeshacer();
    tOpcionesImportacion Opciones() const;
    void ConciliarConExtracto(const tCuentaExtracto &fichero, qint64 cuenta, qint64 importacion);

    QLineEdit *m_editFichero = nullptr;
    QLabel *m_lblFormato = nullptr;
    QComboBox *m_cbCuentaFichero = nullptr;
    QComboBox *m_cbFecha = nullptr;
    QComboBox *m_cbConta = nullptr;
    QComboBox *m_cbCuenta = nullptr;
    QCheckBox *m_chkFechas = nullptr;
    QDateEdit *m_editDesde = nullptr;
    QDateEdit *m_editHasta = nullptr;
    QGroupBox *m_grpCsv = nullptr;
    QComboBox *m_cbSeparador = nullptr;
    QComboBox *m_cbCodificacion = nullptr;
    QComboBox *m_cbFormatoFecha = nullptr;
    QComboBox *m_cbDecimal = nullptr;
    QComboBox *m_cbSaltar = nullptr;
    QList<QComboBox *> m_cbColumnas; // fecha, valor, concepto, importe, debe, haber, saldo, referencia
    QTableView *m_rejilla = nullptr;
    tModeloImportacion *m_modelo = nullptr;
    QComboBox *m_cbClase = nullptr;
    QComboBox *m_cbGrupo = nullptr;
    QLabel *m_lblResumen = nullptr;
    QLabel *m_lblErrores = nullptr;
    QPushButton *m_btnImportar = nullptr;
    QPushButton *m_btnDeshacer = nullptr;

    QString m_ruta;
    QByteArray m_contenido;
    tExtracto m_extracto;
    tDisposicionCsv m_disposicion;
    bool m_cargando = false;
    tResultadoImportar m_resultado;
};

} // namespace velquin
